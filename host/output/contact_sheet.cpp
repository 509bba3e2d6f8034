#include "host/output/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "host/output/bitmap_font.h"
#include "host/text/number_text.h"

ContactSheet::ContactSheet(long long totalFrames, int count, int columns, int frameWidth, int frameHeight, int shrink,
                           long long firstFrame)
    : columns_(std::max(1, columns)), shrink_(std::max(1, shrink))
{
    const long long cells = std::max(0LL, std::min<long long>(count, totalFrames));
    for (long long k = 0; k < cells; ++k) {
        // Evenly over first..first+total-1, both ends included.
        const long long index =
            firstFrame + (cells == 1 ? 0 : std::llround(static_cast<double>(k) * (totalFrames - 1) / (cells - 1)));
        frames_.push_back(index);
    }
    cellWidth_ = std::max(1, frameWidth / shrink_);
    cellHeight_ = std::max(1, frameHeight / shrink_);
    const Size size = sizeFor(totalFrames, count, columns, frameWidth, frameHeight, shrink);
    sheet_ = Image(static_cast<int>(size.width), static_cast<int>(size.height));
    // A dark frame around and between the cells.
    for (std::size_t i = 0; i < sheet_.rgba.size(); i += 4) {
        sheet_.rgba[i] = 40;
        sheet_.rgba[i + 1] = 40;
        sheet_.rgba[i + 2] = 44;
        sheet_.rgba[i + 3] = 255;
    }
}

ContactSheet::Size ContactSheet::sizeFor(long long totalFrames, int count, int columns, int frameWidth, int frameHeight,
                                         int shrink)
{
    columns = std::max(1, columns);
    shrink = std::max(1, shrink);
    const long long slots = std::max(0LL, std::min<long long>(count, totalFrames));
    const long long columnsUsed = std::max<long long>(1, std::min<long long>(columns, slots));
    const long long rows = std::max<long long>(1, (slots + columns - 1) / columns);
    const long long cellWidth = std::max(1, frameWidth / shrink);
    const long long cellHeight = std::max(1, frameHeight / shrink);
    return {kGap + columnsUsed * (cellWidth + kGap), kGap + rows * (cellHeight + kGap)};
}

bool ContactSheet::wants(long long index) const { return std::binary_search(frames_.begin(), frames_.end(), index); }

ContactSheet::Cell ContactSheet::cell(int slot) const
{
    Cell c;
    c.x = kGap + (slot % columns_) * (cellWidth_ + kGap);
    c.y = kGap + (slot / columns_) * (cellHeight_ + kGap);
    c.width = cellWidth_;
    c.height = cellHeight_;
    return c;
}

std::string ContactSheet::label(long long index, double seconds)
{
    return "#" + std::to_string(index) + " t=" + decimalsText(seconds, 3) + "s";
}

ContactSheet::Cell ContactSheet::labelPlate(int slot, const std::string& text) const
{
    const int scale = labelScale();
    const Cell c = cell(slot);
    Cell plate;
    plate.x = c.x;
    plate.y = c.y;
    plate.width = bitmap_font::textWidth(text, scale) + 4 * scale;
    plate.height = bitmap_font::textHeight(scale) + 4 * scale;
    if (plate.width > c.width || plate.height > c.height) {
        plate.width = plate.height = 0;  // does not fit: no label
    }
    return plate;
}

void ContactSheet::add(long long index, const Image& frame, double seconds)
{
    for (std::size_t slot = 0; slot < frames_.size(); ++slot) {
        if (frames_[slot] != index) {
            continue;
        }
        const Cell c = cell(static_cast<int>(slot));
        const int blockArea = shrink_ * shrink_;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < shrink_; ++dy) {
                    for (int dx = 0; dx < shrink_; ++dx) {
                        const int sx = std::min(frame.width - 1, x * shrink_ + dx);
                        const int sy = std::min(frame.height - 1, y * shrink_ + dy);
                        const std::uint8_t* p = frame.pixel(sx, sy);
                        sum[0] += p[0];
                        sum[1] += p[1];
                        sum[2] += p[2];
                    }
                }
                std::uint8_t* out = sheet_.pixel(c.x + x, c.y + y);
                for (int k = 0; k < 3; ++k) {
                    out[k] = static_cast<std::uint8_t>((sum[k] + blockArea / 2) / blockArea);
                }
                out[3] = 255;
            }
        }
        const std::string text = label(index, seconds);
        const Cell plate = labelPlate(static_cast<int>(slot), text);
        for (int y = 0; y < plate.height; ++y) {
            for (int x = 0; x < plate.width; ++x) {
                std::uint8_t* out = sheet_.pixel(plate.x + x, plate.y + y);
                out[0] = 16;
                out[1] = 16;
                out[2] = 18;
            }
        }
        if (plate.width > 0) {
            const int scale = labelScale();
            const std::uint8_t ink[3] = {235, 235, 235};
            bitmap_font::drawText(sheet_, plate.x + 2 * scale, plate.y + 2 * scale, text, scale, ink);
        }
    }
}

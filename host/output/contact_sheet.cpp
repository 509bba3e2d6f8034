/*
 * Builds one picture from frames spread evenly over a run, each averaged down into its own grid
 * cell. The constructor fixes the frame indices, the cell size and the dark background. A caller
 * can then ask wants about an index before handing the picture to add, which paints the cell, then
 * the plate, then the text on top, in that order. Slots run left to right and then down, and a
 * cell that never gets its frame keeps the background colour.
 */
#include "host/output/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "host/output/bitmap_font.h"
#include "host/text/number_text.h"

ContactSheet::ContactSheet(long long totalFrames, int count, int columns, int frameWidth, int frameHeight, int shrink,
                           long long firstFrame)
    : columns_(std::max(1, columns)), shrink_(std::max(1, shrink))
{
    // Capping at totalFrames keeps the spacing at one frame or more, so the indices below rise
    // without repeats; a negative count gives no cells.
    const long long cells = std::max(0LL, std::min<long long>(count, totalFrames));
    // For 10 frames from 0 in 5 cells the exact places 0, 2.25, 4.5, 6.75, 9 become 0, 2, 5, 7, 9.
    // A single cell takes the first frame, since cells - 1 would divide by zero.
    for (long long k = 0; k < cells; ++k) {
        // Evenly over first..first+total-1, both ends included.
        const long long index =
            firstFrame + (cells == 1 ? 0 : std::llround(static_cast<double>(k) * (totalFrames - 1) / (cells - 1)));
        frames_.push_back(index);
    }
    // The division drops a remainder: a frame 1000 wide at shrink 3 gives 333 pixels, and its last
    // column is not sampled.
    cellWidth_ = std::max(1, frameWidth / shrink_);
    cellHeight_ = std::max(1, frameHeight / shrink_);
    // Takes the arguments as they came, because sizeFor applies the same clamps itself; the two
    // must stay in step or cells would fall outside the sheet.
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
    // Fewer frames than columns narrow the sheet to the cells in use; with no frames at all it
    // still has room for one.
    const long long columnsUsed = std::max<long long>(1, std::min<long long>(columns, slots));
    // Rounds up, so a part-filled last row counts: 7 slots in 3 columns give (7 + 2) / 3 = 3 rows.
    const long long rows = std::max<long long>(1, (slots + columns - 1) / columns);
    const long long cellWidth = std::max(1, frameWidth / shrink);
    const long long cellHeight = std::max(1, frameHeight / shrink);
    return {kGap + columnsUsed * (cellWidth + kGap), kGap + rows * (cellHeight + kGap)};
}

// The binary search relies on frames_ being in ascending order, as the constructor fills it.
bool ContactSheet::wants(long long index) const { return std::binary_search(frames_.begin(), frames_.end(), index); }

ContactSheet::Cell ContactSheet::cell(int slot) const
{
    // With 3 columns of cells 160 wide, slot 4 is the second cell of the second row: x = 4 + 1 *
    // 164 = 168.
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
    // The 4 * scale is two dots of margin on each side, matching the 2 * scale offset at which add
    // draws the text.
    plate.width = bitmap_font::textWidth(text, scale) + 4 * scale;
    plate.height = bitmap_font::textHeight(scale) + 4 * scale;
    if (plate.width > c.width || plate.height > c.height) {
        plate.width = plate.height = 0;  // does not fit: no label
    }
    return plate;
}

namespace {

// The average of the shrink x shrink block of `frame` whose top left corner is
// (x0, y0), rounded to nearest; the frame's last row and column stand in for
// those past its edge.
void averageBlock(const Image& frame, int x0, int y0, int shrink, std::uint8_t* out)
{
    int sum[3] = {0, 0, 0};
    for (int dy = 0; dy < shrink; ++dy) {
        for (int dx = 0; dx < shrink; ++dx) {
            // The clamp matters when the frame is smaller than one block, where the cell is still
            // 1 pixel, or smaller than the size the sheet was made for.
            const std::uint8_t* p = frame.pixel(std::min(frame.width - 1, x0 + dx),
                                                std::min(frame.height - 1, y0 + dy));
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    const int blockArea = shrink * shrink;
    for (int k = 0; k < 3; ++k) {
        // Adding half the area first rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) /
        // 4 = 3.
        out[k] = static_cast<std::uint8_t>((sum[k] + blockArea / 2) / blockArea);
    }
    out[3] = 255;
}

void shrinkInto(Image& sheet, const ContactSheet::Cell& c, const Image& frame, int shrink)
{
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            averageBlock(frame, x * shrink, y * shrink, shrink, sheet.pixel(c.x + x, c.y + y));
        }
    }
}

// The label's plate, dark behind its text; its alpha is the cell's own.
void fillPlate(Image& sheet, const ContactSheet::Cell& plate)
{
    for (int y = 0; y < plate.height; ++y) {
        for (int x = 0; x < plate.width; ++x) {
            std::uint8_t* out = sheet.pixel(plate.x + x, plate.y + y);
            out[0] = 16;
            out[1] = 16;
            out[2] = 18;
        }
    }
}

}  // namespace

void ContactSheet::add(long long index, const Image& frame, double seconds)
{
    for (std::size_t slot = 0; slot < frames_.size(); ++slot) {
        if (frames_[slot] != index) {
            continue;
        }
        shrinkInto(sheet_, cell(static_cast<int>(slot)), frame, shrink_);
        const std::string text = label(index, seconds);
        const Cell plate = labelPlate(static_cast<int>(slot), text);
        fillPlate(sheet_, plate);
        // A label that does not fit has a plate of zero size: fillPlate paints nothing and the
        // text is skipped here.
        if (plate.width > 0) {
            const int scale = labelScale();
            const std::uint8_t ink[3] = {235, 235, 235};
            bitmap_font::drawText(sheet_, plate.x + 2 * scale, plate.y + 2 * scale, text, scale, ink);
        }
    }
}

#include "host/output/gif_palette.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace {

using Colour = std::array<std::uint8_t, 3>;

constexpr std::size_t kPaletteSize = 256;
// Entries left to the other colours when a picture has more than fit:
// enough to follow the blended edges (anti-aliased demo frames have about
// 500 colours), few enough that every colour covering a real area keeps its own.
constexpr std::size_t kSharedEntries = 96;

unsigned key(const std::uint8_t* p) { return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]; }
Colour colourOf(unsigned k) { return {std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)}; }

struct Counted {
    unsigned colour;
    long long count;
};

// How far apart two colours are: the largest difference in any channel.
int channelDistance(unsigned a, const Colour& b)
{
    const int dr = std::abs(int(a >> 16 & 0xff) - b[0]);
    const int dg = std::abs(int(a >> 8 & 0xff) - b[1]);
    const int db = std::abs(int(a & 0xff) - b[2]);
    return std::max(dr, std::max(dg, db));
}

// Fills `palette` up to kPaletteSize from `rest` by farthest point: each new
// entry is the colour farthest from every entry so far. That keeps the
// largest error of any colour small, rare outlying shades included, where a
// median cut would average them away.
void addFarthestColours(const std::vector<Counted>& rest, std::vector<Colour>* palette)
{
    std::vector<int> distance(rest.size(), std::numeric_limits<int>::max());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        for (const Colour& entry : *palette) {
            distance[i] = std::min(distance[i], channelDistance(rest[i].colour, entry));
        }
    }
    while (palette->size() < kPaletteSize && !rest.empty()) {
        std::size_t farthest = 0;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            if (distance[i] > distance[farthest]) {
                farthest = i;
            }
        }
        if (distance[farthest] == 0) {
            break;
        }
        palette->push_back(colourOf(rest[farthest].colour));
        for (std::size_t i = 0; i < rest.size(); ++i) {
            distance[i] = std::min(distance[i], channelDistance(rest[i].colour, palette->back()));
        }
    }
}

std::uint8_t nearest(const std::vector<Colour>& palette, int r, int g, int b)
{
    std::size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = r - palette[i][0], dg = g - palette[i][1], db = b - palette[i][2];
        // Weighted toward green, as the eye is.
        const int distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// The part of the picture being indexed, and its pixel at (x, y) within it.
struct Area {
    const Image& image;
    int x0, y0, width, height;
    const std::uint8_t* pixel(int x, int y) const { return image.pixel(x0 + x, y0 + y); }
};

// Every colour of the area with its pixel count, most pixels first; ties by
// colour, so the result never depends on the hash map's order.
std::vector<Counted> coloursByCount(const Area& area)
{
    std::unordered_map<unsigned, long long> histogram;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            ++histogram[key(area.pixel(x, y))];
        }
    }
    std::vector<Counted> colours;
    colours.reserve(histogram.size());
    for (const auto& entry : histogram) {
        colours.push_back({entry.first, entry.second});
    }
    std::sort(colours.begin(), colours.end(), [](const Counted& a, const Counted& b) {
        return a.count != b.count ? a.count > b.count : a.colour < b.colour;
    });
    return colours;
}

using ExactEntries = std::unordered_map<unsigned, std::uint8_t>;

// The palette: exact entries for the most common colours, the farthest of the
// rest after them. Returns the colours that have an exact entry.
ExactEntries choosePalette(const std::vector<Counted>& colours, std::vector<Colour>* palette)
{
    const std::size_t exactCount = colours.size() <= kPaletteSize ? colours.size() : kPaletteSize - kSharedEntries;
    ExactEntries exact;
    for (std::size_t i = 0; i < exactCount; ++i) {
        exact[colours[i].colour] = static_cast<std::uint8_t>(palette->size());
        palette->push_back(colourOf(colours[i].colour));
    }
    if (colours.size() > exactCount) {
        addFarthestColours(std::vector<Counted>(colours.begin() + static_cast<long>(exactCount), colours.end()),
                           palette);
    }
    return exact;
}

// Floyd-Steinberg over the pixels without an exact entry only: their error
// goes on to neighbours that have none either.
class Ditherer {
public:
    Ditherer(const Area& area, const ExactEntries& exact, IndexedPicture* out)
        : area_(area), exact_(exact), out_(*out), error_(out->indices.size() * 3, 0)
    {}

    void indexPixel(int x, int y)
    {
        const std::size_t i = at(x, y);
        const std::uint8_t* p = area_.pixel(x, y);
        const auto found = exact_.find(key(p));
        if (found != exact_.end()) {
            out_.indices[i] = found->second;
            return;
        }
        int wanted[3];
        for (int c = 0; c < 3; ++c) {
            wanted[c] = std::clamp(int(p[c]) + error_[i * 3 + c] / 16, 0, 255);
        }
        const std::uint8_t index = nearest(out_.palette, wanted[0], wanted[1], wanted[2]);
        out_.indices[i] = index;
        spreadError(x, y, wanted, out_.palette[index]);
    }

private:
    std::size_t at(int x, int y) const { return static_cast<std::size_t>(y) * area_.width + x; }
    bool isExact(int x, int y) const { return exact_.count(key(area_.pixel(x, y))) != 0; }

    void spreadError(int x, int y, const int (&wanted)[3], const Colour& given)
    {
        const int shares[4][3] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};  // dx, dy, sixteenths
        for (const auto& share : shares) {
            const int nx = x + share[0], ny = y + share[1];
            if (nx < 0 || nx >= area_.width || ny >= area_.height || isExact(nx, ny)) {
                continue;
            }
            const std::size_t n = at(nx, ny);
            for (int c = 0; c < 3; ++c) {
                error_[n * 3 + c] += (wanted[c] - given[c]) * share[2];
            }
        }
    }

    const Area& area_;
    const ExactEntries& exact_;
    IndexedPicture& out_;
    std::vector<int> error_;  // in 1/16ths
};

}  // namespace

IndexedPicture indexColours(const Image& image, int x0, int y0, int width, int height)
{
    IndexedPicture out;
    out.width = width;
    out.height = height;
    out.indices.resize(static_cast<std::size_t>(width) * height);
    const Area area{image, x0, y0, width, height};
    const ExactEntries exact = choosePalette(coloursByCount(area), &out.palette);
    Ditherer ditherer(area, exact, &out);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ditherer.indexPixel(x, y);
        }
    }
    return out;
}

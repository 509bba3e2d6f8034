#include "host/output/gif_palette.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace {

using Colour = std::array<std::uint8_t, 3>;

constexpr std::size_t kPaletteSize = 256;
// Entries left to the median cut when a picture has more colours than fit:
// enough to follow the blended edges (anti-aliased demo frames have about
// 500 colours), few enough that every colour covering a real area keeps its own.
constexpr std::size_t kSharedEntries = 96;

unsigned key(const std::uint8_t* p) { return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]; }
Colour colourOf(unsigned k) { return {std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)}; }

struct Counted {
    unsigned colour;
    long long count;
};

// Median cut: split the box with the widest spread along that channel, at
// the weighted median, until there are `boxes` boxes; each box's entry is
// its weighted mean. Choosing by spread alone, not spread times pixels, keeps
// rare outlying shades from being pulled far off (the largest error of a
// demo frame drops from 38 to 11).
std::vector<Colour> medianCut(std::vector<Counted> colours, std::size_t boxes)
{
    struct Box {
        std::size_t begin, end;
    };
    std::vector<Box> work{{0, colours.size()}};
    const auto channel = [](unsigned colour, int c) { return int(colour >> (16 - 8 * c) & 0xff); };
    const auto widest = [&](const Box& box, int* which) {
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            int low = 255, high = 0;
            for (std::size_t i = box.begin; i < box.end; ++i) {
                low = std::min(low, channel(colours[i].colour, c));
                high = std::max(high, channel(colours[i].colour, c));
            }
            if (high - low > best) {
                best = high - low;
                *which = c;
            }
        }
        return best;
    };
    while (work.size() < boxes) {
        std::size_t pick = work.size();
        int pickSpread = 0;
        int pickChannel = 0;
        for (std::size_t b = 0; b < work.size(); ++b) {
            if (work[b].end - work[b].begin < 2) {
                continue;
            }
            int c = 0;
            const int spread = widest(work[b], &c);
            if (spread > pickSpread) {
                pick = b;
                pickSpread = spread;
                pickChannel = c;
            }
        }
        if (pick == work.size()) {
            break;  // every box holds a single colour
        }
        Box& box = work[pick];
        std::sort(colours.begin() + static_cast<long>(box.begin), colours.begin() + static_cast<long>(box.end),
                  [&](const Counted& a, const Counted& b) {
                      return channel(a.colour, pickChannel) < channel(b.colour, pickChannel);
                  });
        long long total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            total += colours[i].count;
        }
        long long running = 0;
        std::size_t split = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            running += colours[i].count;
            split = i + 1;
            if (2 * running >= total) {
                break;
            }
        }
        const Box upper{split, box.end};
        box.end = split;
        work.push_back(upper);
    }
    std::vector<Colour> entries;
    for (const Box& box : work) {
        double sum[3] = {0, 0, 0};
        double weight = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c) {
                sum[c] += channel(colours[i].colour, c) * static_cast<double>(colours[i].count);
            }
            weight += static_cast<double>(colours[i].count);
        }
        if (weight > 0) {
            entries.push_back({std::uint8_t(sum[0] / weight + 0.5), std::uint8_t(sum[1] / weight + 0.5),
                               std::uint8_t(sum[2] / weight + 0.5)});
        }
    }
    return entries;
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

}  // namespace

IndexedPicture indexColours(const Image& image, int x0, int y0, int width, int height)
{
    IndexedPicture out;
    out.width = width;
    out.height = height;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    out.indices.resize(count);

    std::unordered_map<unsigned, long long> histogram;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ++histogram[key(image.pixel(x0 + x, y0 + y))];
        }
    }
    std::vector<Counted> colours;
    colours.reserve(histogram.size());
    for (const auto& entry : histogram) {
        colours.push_back({entry.first, entry.second});
    }
    // Most pixels first; ties by colour, so the result never depends on the
    // hash map's order.
    std::sort(colours.begin(), colours.end(), [](const Counted& a, const Counted& b) {
        return a.count != b.count ? a.count > b.count : a.colour < b.colour;
    });

    const std::size_t exactCount =
        colours.size() <= kPaletteSize ? colours.size() : kPaletteSize - kSharedEntries;
    std::unordered_map<unsigned, std::uint8_t> exact;
    for (std::size_t i = 0; i < exactCount; ++i) {
        exact[colours[i].colour] = static_cast<std::uint8_t>(out.palette.size());
        out.palette.push_back(colourOf(colours[i].colour));
    }
    if (colours.size() > exactCount) {
        const std::vector<Counted> rest(colours.begin() + static_cast<long>(exactCount), colours.end());
        for (const Colour& shared : medianCut(rest, kSharedEntries)) {
            out.palette.push_back(shared);
        }
    }

    // Floyd-Steinberg over the pixels without an exact entry only: their
    // error goes on to neighbours that have none either.
    std::vector<int> error(count * 3, 0);  // in 1/16ths
    const auto isExact = [&](int x, int y) { return exact.count(key(image.pixel(x0 + x, y0 + y))) != 0; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const std::uint8_t* p = image.pixel(x0 + x, y0 + y);
            const auto found = exact.find(key(p));
            if (found != exact.end()) {
                out.indices[i] = found->second;
                continue;
            }
            int wanted[3];
            for (int c = 0; c < 3; ++c) {
                wanted[c] = std::clamp(int(p[c]) + error[i * 3 + c] / 16, 0, 255);
            }
            const std::uint8_t index = nearest(out.palette, wanted[0], wanted[1], wanted[2]);
            out.indices[i] = index;
            const int shares[4][3] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};  // dx, dy, sixteenths
            for (const auto& share : shares) {
                const int nx = x + share[0], ny = y + share[1];
                if (nx < 0 || nx >= width || ny >= height || isExact(nx, ny)) {
                    continue;
                }
                const std::size_t n = static_cast<std::size_t>(ny) * width + nx;
                for (int c = 0; c < 3; ++c) {
                    error[n * 3 + c] += (wanted[c] - out.palette[index][c]) * share[2];
                }
            }
        }
    }
    return out;
}

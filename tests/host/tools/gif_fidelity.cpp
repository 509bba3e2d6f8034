// How faithful an animated GIF is to the frames it was made from: for each
// GIF frame, the distinct colours in it and in its source PNG, and the
// largest per-channel difference between the two. The figures in docs/host.md
// come from this program run on the demo:
//
//   modeler-host --headless --demo --gif demo.gif --frames-dir frames
//   gif_fidelity demo.gif frames 2
//
// (2: the GIF keeps every second drawn frame, --gif-every's default.)

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/support/gif_reader.h"
#include "tests/host/support/png_reading.h"

namespace {

// One bit per RGB colour, over plain pointers: a set (a node per pixel),
// or a sort, made this tool the slowest step of its test when unoptimised
// or under a sanitizer.
std::size_t distinctColours(const Image& image)
{
    static std::vector<unsigned char> seen(std::size_t{1} << 21);
    unsigned char* bits = seen.data();
    std::memset(bits, 0, seen.size());
    const unsigned char* pixel = image.rgba.data();
    const unsigned char* end = pixel + image.rgba.size();
    std::size_t count = 0;
    for (; pixel < end; pixel += 4) {
        const unsigned colour = unsigned(pixel[0]) << 16 | unsigned(pixel[1]) << 8 | pixel[2];
        const unsigned char bit = static_cast<unsigned char>(1u << (colour & 7u));
        if ((bits[colour >> 3] & bit) == 0) {
            bits[colour >> 3] = static_cast<unsigned char>(bits[colour >> 3] | bit);
            ++count;
        }
    }
    return count;
}

// Sorts its own copy, so the caller's figures keep their frame order. An even count gives the
// upper of the two middle values: 3 for 1, 2, 3, 4. An empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: gif_fidelity FILE.gif FRAMES_DIR EVERY\n");
        return 2;
    }
    const std::string gifPath = argv[1];
    const std::string framesDir = argv[2];
    // A text that is no number becomes 0 here and is refused by the check for values below 1.
    const int every = std::atoi(argv[3]);
    GifFrames gif;
    std::string error;
    // EVERY is tested first, so a bad one stops the run before the GIF is read, and the message is
    // chosen by the same test.
    if (every < 1 || !readGif(gifPath, &gif, &error)) {
        std::fprintf(stderr, "gif_fidelity: %s\n", every < 1 ? "EVERY must be at least 1" : error.c_str());
        return 1;
    }
    std::vector<double> gifColours, pngColours, worst, exactFrames;
    int overallWorst = 0;
    long long pixels = 0, exactPixels = 0;
    for (std::size_t k = 0; k < gif.frames.size(); ++k) {
        char name[32];
        // GIF frame k is compared with drawn frame k * EVERY: with EVERY 2, frame 3 belongs to
        // /frame-00006.png. The leading slash joins the name to the folder, and the size message
        // below skips it.
        std::snprintf(name, sizeof name, "/frame-%05zu.png", k * static_cast<std::size_t>(every));
        Image source;
        if (!readPng(framesDir + name, &source, &error)) {
            std::fprintf(stderr, "gif_fidelity: %s\n", error.c_str());
            return 1;
        }
        const Image& shown = gif.frames[k];
        // The pixel loop uses one index for both pictures, so their sizes must agree before it
        // runs.
        if (shown.width != source.width || shown.height != source.height) {
            std::fprintf(stderr, "gif_fidelity: frame %zu differs in size from %s\n", k, name + 1);
            return 1;
        }
        int frameWorst = 0;
        for (std::size_t i = 0; i < source.rgba.size(); i += 4) {
            int pixelWorst = 0;
            for (int c = 0; c < 3; ++c) {
                // A pixel's error is its largest channel difference, not the sum: 10, 20, 30
                // against 12, 20, 25 gives 5.
                pixelWorst = std::max(pixelWorst, std::abs(int(source.rgba[i + c]) - int(shown.rgba[i + c])));
            }
            frameWorst = std::max(frameWorst, pixelWorst);
            exactPixels += pixelWorst == 0;
            ++pixels;
        }
        overallWorst = std::max(overallWorst, frameWorst);
        gifColours.push_back(static_cast<double>(distinctColours(shown)));
        pngColours.push_back(static_cast<double>(distinctColours(source)));
        worst.push_back(frameWorst);
        // Only the first and the last frame get a line of their own; a GIF of one frame prints it
        // once.
        if (k == 0 || k + 1 == gif.frames.size()) {
            std::printf("frame %zu: %zu colours in the GIF, %zu in the PNG, largest channel error %d\n", k,
                        distinctColours(shown), distinctColours(source), frameWorst);
        }
    }
    struct stat info {};
    stat(gifPath.c_str(), &info);
    std::printf("%zu frames, %lld bytes, %s palette\n", gif.frames.size(), static_cast<long long>(info.st_size),
                gif.globalPalette ? "one global" : "per-frame");
    std::printf("median colours per frame: GIF %.0f, PNG %.0f\n", median(gifColours), median(pngColours));
    std::printf("largest channel error: median over frames %.0f, worst %d\n", median(worst), overallWorst);
    // The lower bound of 1 keeps a GIF without frames from dividing by zero; it prints 0.00 %.
    std::printf("pixels shown in exactly their colour: %.2f %%\n", 100.0 * exactPixels / std::max(1LL, pixels));
    return 0;
}

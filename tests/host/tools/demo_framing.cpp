// How well the demo's GIF shows the creature: over the last quarter of its
// frames (the hover and the fall), the creature's pixels in the median frame
// and the eye-white pixels in the frame that shows the most. The figures in
// docs/host.md come from this program run on the demo's GIFs:
//
//   modeler-host --headless --demo --gif demo.gif
//   demo_framing demo.gif [DIR]
//
// With DIR, every tenth frame of that quarter is written there as a PNG, to
// look at.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/output/png_file.h"
#include "tests/host/support/gif_reader.h"
#include "tests/host/support/scene_probe.h"

namespace {

bool isEyeWhite(const std::uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }

int count(const Image& picture, bool (*test)(const std::uint8_t*))
{
    int n = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            n += test(picture.pixel(x, y));
        }
    }
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: demo_framing GIF [DIR]\n");
        return 2;
    }
    GifFrames gif;
    std::string error;
    if (!readGif(argv[1], &gif, &error)) {
        std::fprintf(stderr, "demo_framing: %s\n", error.c_str());
        return 1;
    }
    const std::size_t first = gif.frames.size() * 3 / 4;
    std::vector<int> creature;
    int mostWhite = 0;
    for (std::size_t k = first; k < gif.frames.size(); ++k) {
        creature.push_back(count(gif.frames[k], isCreatureColour));
        mostWhite = std::max(mostWhite, count(gif.frames[k], isEyeWhite));
        if (argc == 3 && (k - first) % 10 == 0) {
            const std::string name = std::string(argv[2]) + "/frame-" + std::to_string(k) + ".png";
            if (!writePng(name, gif.frames[k], &error)) {
                std::fprintf(stderr, "demo_framing: %s\n", error.c_str());
                return 1;
            }
        }
    }
    if (creature.empty()) {
        std::fprintf(stderr, "demo_framing: %s has no frames\n", argv[1]);
        return 1;
    }
    std::nth_element(creature.begin(), creature.begin() + creature.size() / 2, creature.end());
    std::printf("frames %zu..%zu of %zu: creature %d px in the median frame, eye white at most %d px\n", first,
                gif.frames.size() - 1, gif.frames.size(), creature[creature.size() / 2], mostWhite);
    return 0;
}

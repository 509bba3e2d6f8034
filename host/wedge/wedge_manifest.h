#pragma once
// The manifest of a wedge run elsewhere (through GNU parallel, a Slurm array
// or any job runner): where each variation's tile goes and how it is
// labelled, so that `--wedge-gather DIR` can build the sheet from the files
// alone. It is DIR/wedge.txt, a text file:
//   modeler-host wedge
//   columns 3
//   frames FIRST LAST STEP GIF_EVERY VIDEO_FPS   only for an animated sheet
//   tile PATH<TAB>LINE<TAB>LINE...    one per variation, in grid order
// A tile's PATH is its picture (a PNG), or for an animated sheet the
// folder of its frames (frame-NNNNN.png, session frames FIRST to LAST).

#include <string>
#include <vector>

struct ManifestTile {
    std::string path;                // absolute
    std::vector<std::string> lines;  // the tile's label
};

// The frames an animated sheet shows, and how fast.
struct WedgeFrames {
    long long first = 0;
    long long last = -1;  // -1: no animation, each tile one picture
    double step = 1.0 / 60;
    int gifEvery = 2;
    int videoFps = 0;  // 0: the animation's own rate, 1 / step
    bool animated() const { return last >= 0; }
};

struct WedgeManifest {
    int columns = 1;
    WedgeFrames frames;
    std::vector<ManifestTile> tiles;
};

// "DIR/wedge.txt".
std::string manifestPath(const std::string& folder);

std::string manifestText(const WedgeManifest& manifest);

// False with `error` naming the file and line at fault.
bool readWedgeManifest(const std::string& path, WedgeManifest* manifest, std::string* error);

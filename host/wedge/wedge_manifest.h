#pragma once
// The manifest of a wedge run elsewhere (through GNU parallel, a Slurm array
// or any job runner): where each variation's tile goes and how it is
// labelled, so that `--wedge-gather DIR` can build the sheet from the files
// alone. It is DIR/wedge.txt, a text file:
//   modeler-host wedge
//   columns 3
//   tile PATH<TAB>LINE<TAB>LINE...    one per variation, in grid order

#include <string>
#include <vector>

struct ManifestTile {
    std::string path;                // absolute
    std::vector<std::string> lines;  // the tile's label
};

struct WedgeManifest {
    int columns = 1;
    std::vector<ManifestTile> tiles;
};

// "DIR/wedge.txt".
std::string manifestPath(const std::string& folder);

std::string manifestText(const WedgeManifest& manifest);

// False with `error` naming the file and line at fault.
bool readWedgeManifest(const std::string& path, WedgeManifest* manifest, std::string* error);

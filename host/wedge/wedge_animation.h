#pragma once
// The wedge sheet as an animation (`--wedge-sheet` ending in .gif, .mp4,
// .mkv or .webm): the grid composed anew for every session frame of the
// manifest's range, from each variation's frame files, into a GIF (its
// frames kept as --gif keeps them, `--gif-every`) or a video (at the
// animation's own rate, or `--video-fps`).

#include <string>

#include "host/wedge/wedge_manifest.h"

// Whether `path` asks for an animated sheet.
bool isAnimatedSheet(const std::string& path);

// A variation's frame file: FOLDER/frame-NNNNN.png, as --frames-dir names it.
std::string tileFramePath(const std::string& folder, long long frame);

// False with `error` naming the first frame file missing or unreadable; a
// sheet that cannot be made whole is removed.
bool writeWedgeAnimation(const WedgeManifest& manifest, const std::string& path, std::string* error);

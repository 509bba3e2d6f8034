#pragma once
// What a run is asked to write besides the surface, as the command line
// gives it: each output's path and settings, their defaults written here
// once, and the option rows that fill them (the program's table holds them
// in its own, host/options/option_row.h).

#include <string>

#include "host/options/option_row.h"

// An empty path asks for no such output.
struct OutputSettings {
    std::string gif;
    int gifEvery = 2;   // keep frames 0, N, 2N, ... in the GIF
    std::string video;  // .mp4, .webm or .mkv
    int videoFps = 0;   // the video's frames a second; 0: the animation's own, 1 / step
    std::string sheet;
    int sheetCount = 12;
    int sheetColumns = 4;
    std::string framesDir;         // DIR/frame-00000.png, ...
    bool overwriteFrames = false;  // the frame files already in DIR may be replaced
    std::string trace;             // "-": standard output
    std::string screenshot;
    std::string record;
    bool progress = true;  // shown only headless, with a session, on a terminal
    // --frames: the session frames the pictures (GIF, video, sheet, frame
    // files, screenshot) keep, numbered as in the session; lastFrame -1:
    // every frame.
    long long firstFrame = 0;
    long long lastFrame = -1;

    bool ranged() const { return lastFrame >= 0; }
};

// The --help headings the outputs' rows go under.
struct OutputSections {
    std::string pictures;   // the pictures and the trace
    std::string recording;  // --record
};

// The outputs' option rows, in --help's order.
OptionRows<OutputSettings> outputOptionRows(const OutputSections& sections);

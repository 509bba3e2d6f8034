#pragma once
// Reading a modeler-host trace (--trace) back: the generic rows, and the
// spring creature's eyes seen in them.

#include <string>
#include <vector>

// One line of the trace. A frame with no call has call -1 and an empty kind.
struct TraceRow {
    int frame = 0;
    double time = 0;
    std::string mode;  // "playing" or "editing"
    int call = -1;
    std::string kind;
    std::vector<double> args;  // as many as the call takes
    double at[3] = {0, 0, 0};  // the modelview's translation at the call
};

// Every row of `csv`, header checked. False with `error` naming the first
// unreadable line.
bool readTrace(const std::string& csv, std::vector<TraceRow>* rows, std::string* error);

// The trace's rows of each frame, each without its frame's number, so that
// the frames of two runs compare row for row wherever they stand.
std::vector<std::vector<std::string>> rowsByFrame(const std::string& csv);

// The creature's eyes in one frame, read from the shapes drawn as a viewer
// would, not by asking the plug-in. An eye white is cylinder(0.05, 0.2, 0.2)
// and its translation is the eye's scene position; the pupils are the
// spheres drawn after the first white: radius 0.08 "normal"; radius 0.15,
// one per white "wide", two per white "stunned"; none of these "none"; a
// mixture "mixed".
struct EyeFrame {
    int frame = 0;
    double time = 0;
    bool playing = false;
    int eyes = 0;                 // eye whites drawn
    double left[3] = {0, 0, 0};   // the first white's position
    double right[3] = {0, 0, 0};  // the second's
    std::string pupils = "none";
};

// One EyeFrame per frame of the trace, in order. False with `error` on an
// unreadable line or when the frames do not run 0, 1, 2, ...
bool readEyeTrace(const std::string& csv, std::vector<EyeFrame>* frames, std::string* error);

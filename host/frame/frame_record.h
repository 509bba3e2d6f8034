#pragma once
// What one drawn frame was, as the host saw it: its place in the run, the
// clock, every call the plug-in made of the drawing library, and the caption
// the host drew over it, and what the plug-in's redraw_driver cost.

#include <string>
#include <vector>

#include "host/frame/modeler_call.h"

struct FrameRecord {
    int index = 0;                   // frames drawn before this one: its number (host/controls/frame_steps.h)
    double time = 0;                 // the animation time the plug-in read
    bool playing = false;            // whether the clock was playing for this frame
    long long soughtTo = -1;         // a seek's: the frame it shows again, by number; -1 for a frame drawn in turn
    std::vector<ModelerCall> calls;  // in the order the plug-in made them
    std::string caption;             // the session's caption drawn over its picture, empty for none
    // What redraw_driver cost (host/core/plugin_call_meter.h): its time on
    // the monotonic clock, and the OpenGL calls made in it (-1: not counted).
    double pluginSeconds = 0;
    long long glCalls = -1;
};

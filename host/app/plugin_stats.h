#pragma once
// --stats: what the plug-in's redraw_driver cost over a run, frame by
// frame, and its memory, printed after the run as one block of five lines
// (docs/host.md, "Timing the plug-in", says what each figure is):
//
//   plug-in stats: 120 frames
//   frame time: median 1.840 ms, 95th percentile 2.101 ms, worst 3.020 ms (frame 17)
//   GL calls per frame: median 1520, worst 1530 (frame 3)
//   heap in use: 10240 bytes after init, 12288 bytes at end (+2048)
//   peak resident size: 86234 KiB
//
// Frames are numbered as the session numbers them, from 0; the median and
// the 95th percentile are nearest-rank; the worst is the first frame of the
// highest.

#include <string>
#include <vector>

#include "host/frame/frame_record.h"

struct PluginMemory {
    long long heapAfterInit = 0;  // bytes, ModelerHost::pluginHeapAfterInit
    long long heapAtEnd = 0;      // bytes, ModelerHost::pluginHeapHeld
    long long peakResidentKiB = 0;
};

class PluginStats {
public:
    // A frame drawn, with what its redraw_driver cost.
    void add(const FrameRecord& frame);
    // The block, each line ending in a newline.
    std::string text(const PluginMemory& memory) const;

private:
    struct Frame {
        int index;
        double seconds;
        long long glCalls;
    };
    std::vector<Frame> frames_;
};

// The process's peak resident size so far, in KiB (getrusage).
long long peakResidentKiB();

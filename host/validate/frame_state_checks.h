#pragma once
// What a frame must leave behind, looked at after every frame of every
// session a check plays: the stacks as deep as before, no OpenGL error, the
// matrix mode GL_MODELVIEW, only finite values, the framebuffer binding and
// the pixel pack state as they were, and the state the host relies on
// (viewport, scissor, render mode) as it set it. Each aspect can be asked
// for alone, so that a check names the one promise it is about.

#include <string>
#include <vector>

#include "host/frame/frame_record.h"

enum class FrameAspect { GlErrors, Stacks, MatrixMode, FiniteValues, Framebuffer, PixelPack, HostState };

// Every aspect, in the order a fault is looked for.
const std::vector<FrameAspect>& allFrameAspects();

// The OpenGL state one aspect compares, read before a frame (the context
// current) and compared after it.
class FrameStateChecks {
public:
    explicit FrameStateChecks(std::vector<FrameAspect> aspects) : aspects_(std::move(aspects)) {}

    // Reads the state the frame is about to start from; `viewport` (x, y,
    // width, height) is the area the host draws the frame into.
    void before(const int viewport[4]);
    // The first fault of the frame just drawn, or empty. `newMonitorLines`:
    // what the host's boundary monitor reported during the frame.
    std::string after(const FrameRecord& record, const std::vector<std::string>& newMonitorLines) const;

private:
    std::vector<FrameAspect> aspects_;
    std::vector<long long> before_;  // one value per compared state, in the table's order
};

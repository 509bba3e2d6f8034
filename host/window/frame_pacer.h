#pragma once
// Real-time playback: at most one frame per clock step of wall time. A
// frame that takes longer is not made up for: the clock still moves one
// step per drawn frame, so the animation slows down rather than skipping,
// and no burst of frames follows a stall.

class FramePacer {
public:
    // Waits until the next frame is due, `step` seconds of wall time after
    // the one before (or at once when that time has passed).
    void waitForNextFrame(double step);

private:
    double nextFrameAt_ = 0;  // GLFW's time
};

#pragma once
// The host's animation clock. It moves by a fixed step per drawn frame, never
// by wall-clock time, so that every run of a session is reproducible.
//
// Call order per frame: tick() once, then the plug-in reads time().
//
// Time 0 is always drawn: the first frame after the start or a rewind shows
// time 0, whether the clock plays or not; after that each frame drawn while
// playing moves the clock one step. So a run played after a rewind repeats
// the first run frame for frame.

class AnimationClock {
public:
    static constexpr double kDefaultStep = 1.0 / 60.0;

    // step: seconds of animation time per frame while playing; must be > 0.
    explicit AnimationClock(double step = kDefaultStep) : step_(step) {}

    void play() { playing_ = true; }
    void pause() { playing_ = false; }  // time stands still
    void togglePlaying() { playing_ = !playing_; }
    // Time back to 0, playing or paused as before; the next frame shows 0.
    void rewind()
    {
        ticks_ = 0;
        zeroDrawn_ = false;
    }
    // Paused: the next tick moves one step all the same (a single step).
    // Playing: no effect, every tick steps anyway.
    void stepOnce() { stepPending_ = !playing_; }

    // Starts a frame: one step forward while playing (or for a single step),
    // unless time 0 has not been drawn yet. Returns whether the clock runs for
    // this frame: playing, or taking its single step.
    bool tick();
    // `count` frames' ticks at once, as `count` calls of tick() would move
    // the clock: for counting a session's frames before it is played.
    void tickFrames(long long count);

    bool playing() const { return playing_; }
    double step() const { return step_; }
    // Seconds: steps taken since the last rewind times the step, so no error
    // accumulates over long runs.
    double time() const { return static_cast<double>(ticks_) * step_; }
    // Steps taken since the last rewind.
    long long steps() const { return ticks_; }
    // The frame the next tick() starts, as steps from 0: a seek there
    // (ModelerHost::drawFrameAtSteps) draws the frame the run would draw next.
    long long nextFrameSteps() const { return zeroDrawn_ ? ticks_ + ((playing_ || stepPending_) ? 1 : 0) : 0; }

private:
    double step_;
    long long ticks_ = 0;
    bool playing_ = false;
    bool stepPending_ = false;
    bool zeroDrawn_ = false;  // a frame has been drawn since the start or the last rewind
};

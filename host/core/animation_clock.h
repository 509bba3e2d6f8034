#pragma once
// The host's animation clock. It moves by a fixed step per drawn frame, never
// by wall-clock time, so that every run of a session is reproducible.
//
// Call order per frame: tick() once, then the plug-in reads time().

class AnimationClock {
public:
    static constexpr double kDefaultStep = 1.0 / 60.0;

    // step: seconds of animation time per frame while playing; must be > 0.
    explicit AnimationClock(double step = kDefaultStep) : step_(step) {}

    void play() { playing_ = true; }
    void pause() { playing_ = false; }  // time stands still
    void togglePlaying() { playing_ = !playing_; }
    void rewind() { ticks_ = 0; }       // time back to 0; playing or paused as before
    // Paused: the next tick moves one step all the same (a single step).
    // Playing: no effect, every tick steps anyway.
    void stepOnce() { stepPending_ = !playing_; }

    // Starts a frame: one step forward while playing. Returns whether time moved.
    bool tick();

    bool playing() const { return playing_; }
    double step() const { return step_; }
    // Seconds: steps taken since the last rewind times the step, so no error
    // accumulates over long runs.
    double time() const { return static_cast<double>(ticks_) * step_; }

private:
    double step_;
    long long ticks_ = 0;
    bool playing_ = false;
    bool stepPending_ = false;
};

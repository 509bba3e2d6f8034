#include "host/controls/animation_clock.h"

bool AnimationClock::tick()
{
    const bool runs = playing_ || stepPending_;
    stepPending_ = false;
    if (runs && zeroDrawn_) {
        ++ticks_;
    }
    zeroDrawn_ = true;
    return runs;
}

void AnimationClock::tickFrames(long long count)
{
    if (count <= 0) {
        return;
    }
    tick();
    // After the first, every tick steps while playing and none while paused:
    // time 0 is drawn and a single step is taken.
    if (playing_) {
        ticks_ += count - 1;
    }
}

#include "host/core/animation_clock.h"

bool AnimationClock::tick()
{
    if (playing_ && zeroDrawn_) {
        ++ticks_;
    }
    zeroDrawn_ = true;
    return playing_;
}

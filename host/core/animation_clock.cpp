#include "host/core/animation_clock.h"

bool AnimationClock::tick()
{
    if (!playing_) {
        return false;
    }
    ++ticks_;
    return true;
}

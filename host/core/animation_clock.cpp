/*
 * Advances time by whole ticks, using up any pending single step.
 */
#include "host/core/animation_clock.h"

bool AnimationClock::tick()
{
    const bool step = playing_ || stepPending_;
    stepPending_ = false;
    if (!step) {
        return false;
    }
    ++ticks_;
    return true;
}

/*
 * Counts whole steps per frame, holding the first frame at zero.
 */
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

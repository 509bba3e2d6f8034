#include "host/output/gif_schedule.h"

#include <algorithm>
#include <cmath>

GifSchedule::GifSchedule(double step, int every, long long first)
    : centiseconds_(step * every * 100.0), every_(std::max(1, every)), first_(first), next_(first)
{}

long long GifSchedule::startCs(long long k) const { return std::llround(static_cast<double>(k) * centiseconds_); }

long long GifSchedule::keptAfter(long long k) const
{
    const long long due = startCs(k) + kShortestDelayCs;
    // llround(j * cs) >= due once j * cs >= due - 0.5; the guess is checked
    // both ways, as the product rounds.
    long long j = std::max(k + 1, static_cast<long long>(std::ceil((due - 0.5) / centiseconds_)));
    while (j > k + 1 && startCs(j - 1) >= due) {
        --j;
    }
    while (startCs(j) < due) {
        ++j;
    }
    return j;
}

double GifSchedule::take()
{
    const long long after = keptAfter(kept_);
    // Whole centiseconds, so that the writer's running sum rounds to the
    // same starts as here, ties and all.
    const double seconds = static_cast<double>(startCs(after) - startCs(kept_)) / 100.0;
    kept_ = after;
    next_ = first_ + after * every_;
    return seconds;
}

double GifSchedule::shownRate() const
{
    if (!drops()) {
        return askedRate();
    }
    // Kept frames over a long stretch: the pattern of drops repeats.
    constexpr int kFrames = 1000;
    long long k = 0;
    for (int n = 0; n < kFrames; ++n) {
        k = keptAfter(k);
    }
    return kFrames * 100.0 / static_cast<double>(startCs(k));
}

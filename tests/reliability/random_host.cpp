#include "tests/reliability/random_host.h"

#include <cmath>
#include <limits>

namespace {

// The control panel as a user sees it: each slider's id and range.
struct SliderRange {
    int id;
    double minimum;
    double maximum;
};
constexpr SliderRange kSliderRanges[] = {
    {2, 0, 360}, {6, 1, 5},  {7, 1, 5}, {8, 1, 5},  {15, -5, 5}, {17, -5, 5}, {19, -10, 5},
    {9, 0, 1},   {22, 0, 3}, {23, 1, 3}, {24, 0, 1}, {10, 0, 1},  {25, 0, 5},
};
constexpr int kSliderRangeCount = sizeof kSliderRanges / sizeof kSliderRanges[0];
constexpr int kStartY = 17;
constexpr double kStartYOnPlatform = -0.9;  // its initial value: the creature stands on the platform
constexpr int kSave = 26;
constexpr int kReadFile = 27;

constexpr double kFrame = 1.0 / 60.0;

}  // namespace

RandomHost::RandomHost(std::uint64_t seed, RandomHostOptions options) : state_(seed), options_(options) {}

// splitmix64: small, fast, and the same sequence everywhere.
double RandomHost::uniform()
{
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z = z ^ (z >> 31);
    return double(z >> 11) * 0x1.0p-53;
}

double RandomHost::uniform(double low, double high) { return low + (high - low) * uniform(); }

bool RandomHost::chance(double probability) { return uniform() < probability; }

HostFrame RandomHost::next(HostScript& script)
{
    if (spellLeft_ == 0) {
        playing_ = !playing_;
        spellLeft_ = playing_ ? int(uniform(20, 900)) : int(uniform(3, 80));
        spellStarts_ = true;
    }
    --spellLeft_;

    HostFrame frame;
    frame.reload = options_.reloads && chance(0.002);
    stepTime(script);
    spellStarts_ = false;

    if (chance(playing_ ? 0.01 : 0.1)) {
        moveSlider(script);
    }
    // Buttons go down and up in any frame; a press lasts a few frames.
    if (options_.saves && chance(0.15)) {
        script.buttons[kSave] = !script.buttons[kSave];
    }
    if (chance(0.03)) {
        script.buttons[kReadFile] = !script.buttons[kReadFile];
    }
    if (chance(0.01)) {
        modelId_ = int(uniform(0, 10));
    }
    frame.modelId = modelId_;
    return frame;
}

void RandomHost::stepTime(HostScript& script)
{
    double& t = script.time;
    if (!playing_) {
        if (spellStarts_) {
            t = chance(0.5) ? 0.0 : t;  // rewound to the start, or stopped
            return;
        }
        const double r = uniform();
        if (r < 0.8) {
            // the clock stands still
        } else if (r < 0.9) {
            t += uniform(0.0, 0.0001);
        } else if (r < 0.95) {
            t += 0.0001;
        } else {
            t = chance(0.5) ? 0.0 : t * uniform();
        }
        return;
    }
    const double r = uniform();
    if (r < 0.9) {
        t += kFrame;
    } else if (r < 0.92) {
        // a repaint with no time passed
    } else if (r < 0.94) {
        t += uniform(0.0, 0.0001);
    } else if (r < 0.96) {
        t -= uniform(0.0, 10.0);
    } else if (r < 0.98) {
        t += std::pow(10.0, uniform(1.0, 9.0));
    } else {
        t += uniform(0.0, 0.2);
    }
}

void RandomHost::moveSlider(HostScript& script)
{
    const SliderRange& s = kSliderRanges[int(uniform(0, kSliderRangeCount))];
    const double span = s.maximum - s.minimum;
    double value;
    const double r = uniform();
    if (s.id == kStartY && r < 0.5) {
        value = kStartYOnPlatform;
    } else if (r < 0.6) {
        value = uniform(s.minimum, s.maximum);
    } else if (r < 0.7) {
        value = chance(0.5) ? s.minimum : s.maximum;
    } else if (r < 0.85) {
        value = uniform(s.minimum - span, s.maximum + span);
    } else if (r < 0.93 || !options_.nonFiniteSliders) {
        value = (chance(0.5) ? 1.0 : -1.0) * std::pow(10.0, uniform(1.0, 30.0));
    } else {
        const double nonFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity()};
        value = nonFinite[int(uniform(0, 3))];
    }
    script.set(s.id, value);
}

#include "tests/reliability/random_host.h"

#include <cmath>
#include <limits>

#include "tests/support/expected_panel.h"
#include "tests/support/model_contract.h"

namespace {

// The control panel as a user sees it, in its order.
constexpr int kSliderCount = sizeof kExpectedSliders / sizeof kExpectedSliders[0];
constexpr double kStartYOnPlatform = -0.9;  // the creature stands on the platform

bool isPlace(int id) { return id == contract::kStartX || id == contract::kStartY || id == contract::kStartZ; }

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
        spellLeft_ = playing_ ? int(uniform(60, 1500)) : int(uniform(3, 80));
        spellStarts_ = true;
        const double noise[] = {0.0, 0.0, 0.003, 0.03};
        oddStepChance_ = noise[int(uniform(0, 4))];
    }
    --spellLeft_;

    HostFrame frame;
    frame.reload = options_.reloads && chance(0.0007);
    stepTime(script);
    if (spellStarts_ && !playing_ && chance(0.4)) {
        // The user puts every slider but the place back to its initial value.
        for (const ExpectedSlider& r : kExpectedSliders) {
            if (!isPlace(r.id)) {
                script.set(r.id, r.initial);
            }
        }
    }
    spellStarts_ = false;

    if (chance(playing_ ? 0.01 : 0.25)) {
        moveSlider(script);
    }
    // Buttons go down and up in any frame; a press lasts a few frames.
    if (options_.saves && chance(0.15)) {
        script.buttons[contract::kSaveButton] = !script.buttons[contract::kSaveButton];
    }
    if (chance(0.05)) {
        script.buttons[contract::kReadFileButton] = !script.buttons[contract::kReadFileButton];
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
            t += uniform(0.0, contract::kSimulateThreshold);
        } else if (r < 0.95) {
            t += contract::kSimulateThreshold;
        } else {
            t = chance(0.5) ? 0.0 : t * uniform();
        }
        return;
    }
    if (!chance(oddStepChance_)) {
        t += kFrame;
        return;
    }
    const double r = uniform();
    if (r < 0.2) {
        // a repaint with no time passed
    } else if (r < 0.4) {
        t += uniform(0.0, contract::kSimulateThreshold);
    } else if (r < 0.6) {
        t -= uniform(0.0, 10.0);
    } else if (r < 0.8) {
        t += options_.hugeTimeSteps ? std::pow(10.0, uniform(1.0, 9.0)) : kFrame;
    } else {
        t += uniform(0.0, 0.2);
    }
}

void RandomHost::moveSlider(HostScript& script)
{
    // The user mostly places the creature; rows 4..6 are "start(X)", "start(Y)", "start(Z)".
    const ExpectedSlider& s = kExpectedSliders[chance(0.6) ? int(uniform(4, 7)) : int(uniform(0, kSliderCount))];
    const bool place = isPlace(s.id);
    const auto now = script.sliders.find(s.id);
    const bool nudgeable = now != script.sliders.end() && std::isfinite(now->second);

    // Chances of: put back to the initial value or (a place) nudged from where
    // it is; anywhere in range; at an end of the range; outside it; far outside
    // it; nan or inf. A place mostly stays in range, so that the creature hops
    // on and about the platform.
    const double placeWeights[] = {0.5, 0.35, 0.05, 0.05, 0.03, 0.02};
    const double otherWeights[] = {0.3, 0.3, 0.1, 0.15, 0.08, 0.07};
    const double* weights = place ? placeWeights : otherWeights;
    int kind = 0;
    for (double r = uniform(); kind < 5 && r >= weights[kind]; ++kind) {
        r -= weights[kind];
    }
    if (kind == 5 && !options_.nonFiniteSliders) {
        kind = 4;
    }
    if (kind >= 3 && !options_.slidersOutOfRange) {
        kind = 1;
    }

    const double span = s.maximum - s.minimum;
    double value = s.initial;
    switch (kind) {
    case 0:
        if (s.id == contract::kStartY) {
            value = kStartYOnPlatform;
        } else if (place && nudgeable) {
            value = now->second + uniform(-1.5, 1.5);  // the next waypoint near the last
        }
        break;
    case 1: value = uniform(s.minimum, s.maximum); break;
    case 2: value = chance(0.5) ? s.minimum : s.maximum; break;
    case 3: value = chance(0.5) ? uniform(s.minimum - span, s.minimum) : uniform(s.maximum, s.maximum + span); break;
    case 4: value = (chance(0.5) ? 1.0 : -1.0) * std::pow(10.0, uniform(1.0, 30.0)); break;
    default: {
        const double nonFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity()};
        value = nonFinite[int(uniform(0, 3))];
    }
    }
    script.set(s.id, value);
}

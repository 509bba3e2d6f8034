// Robustness: seeded random sessions, long enough to find what a short run
// does not.

#include <random>

#include "host/validate/check_families.h"
#include "host/validate/plugin_under_test.h"

namespace {

constexpr int kSeeds = 3;
constexpr int kFramesPerSeed = 1000;

// One frame's worth of a random session: now and then a slider anywhere in
// its range, a button pressed or let go, the clock played, paused, rewound
// or stepped.
void randomStep(std::mt19937& random, ModelerHost& host)
{
    const std::vector<Control>& controls = host.panel().controls();
    std::uniform_int_distribution<int> action(0, 9);
    switch (action(random)) {
    case 0:
    case 1:
        if (!controls.empty()) {
            const Control& control = controls[std::uniform_int_distribution<size_t>(0, controls.size() - 1)(random)];
            if (control.kind == ControlKind::Slider) {
                host.panel().setSlider(control.id,
                                       std::uniform_real_distribution<double>(control.low(), control.high())(random));
            } else {
                host.panel().setButton(control.id, !control.pressed);
            }
        }
        break;
    case 2: host.clock().togglePlaying(); break;
    case 3:
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
            host.clock().rewind();
        }
        break;
    case 4: host.clock().stepOnce(); break;
    default: break;
    }
}

CheckOutcome randomSessions(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return skipped("the plug-in does not start: " + error);
    }
    for (int seed = 1; seed <= kSeeds; ++seed) {
        std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
        plugin->setContext("seed " + std::to_string(seed));
        plugin->host().clock().rewind();
        plugin->host().clock().play();
        for (int i = 0; i < kFramesPerSeed; ++i) {
            randomStep(random, plugin->host());
            plugin->frame();
        }
    }
    return passed();
}

}  // namespace

std::vector<ValidationCheck> robustnessChecks()
{
    return {
        {"robustness.random-sessions",
         "3 seeded random sessions of 1000 frames each (sliders, buttons, the clock playing, pausing, rewinding, "
         "stepping): no crash, no exit, every frame returns",
         300, randomSessions},
    };
}

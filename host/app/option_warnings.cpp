/*
 * Collects a run's warning lines from two sources: the option table, checked against the options
 * given, and the GIF schedule worked out from the step and gifEvery. It prints nothing; the caller
 * gets the lines.
 */
#include "host/app/option_warnings.h"

#include <cmath>

#include "host/options/option_needs.h"
#include "host/output/gif_schedule.h"
#include "host/text/number_text.h"

namespace {

// A rate to one decimal, as "40" or "33.3".
std::string rateText(double perSecond) { return numberText(std::round(perSecond * 10) / 10); }

}  // namespace

std::vector<std::string> optionWarnings(const HostOptions& options, bool headless)
{
    // The options' needs are read with the mode settled.
    HostOptions run = options;
    run.mode = headless ? HostOptions::Mode::Headless : HostOptions::Mode::Window;
    std::vector<std::string> warnings = optionsWithoutEffect(hostOptionRows(), run, options.given);
    const OutputSettings& outputs = options.outputs;
    // Without a GIF output there is no rate to judge.
    if (!outputs.gif.empty()) {
        const GifSchedule schedule(options.step, outputs.gifEvery);
        // Only a schedule that drops frames earns a line. Its rates are rounded to a tenth: 33.333
        // becomes 333, then 33.3.
        if (schedule.drops()) {
            warnings.push_back("--gif-every " + std::to_string(outputs.gifEvery) + " at this --step asks for " +
                               rateText(schedule.askedRate()) + " GIF frames a second; a GIF shows at most " +
                               std::to_string(100 / GifSchedule::kShortestDelayCs) +
                               " (shorter delays play slowly): " + "it shows " + rateText(schedule.shownRate()) +
                               " a second, dropping the others to keep the animation's speed");
        }
    }
    return warnings;
}

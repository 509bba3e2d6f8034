#include "host/app/option_warnings.h"

#include <cmath>

#include "host/output/gif_schedule.h"
#include "host/text/number_text.h"

namespace {

// A rate to one decimal, as "40" or "33.3".
std::string rateText(double perSecond) { return numberText(std::round(perSecond * 10) / 10); }

}  // namespace

std::vector<std::string> optionWarnings(const HostOptions& options, bool headless)
{
    std::vector<std::string> warnings;
    const auto given = [&](const char* name) { return options.given.count(name) != 0; };
    const auto idle = [&](const char* name, const std::string& why) {
        if (given(name)) {
            warnings.push_back(std::string(name) + " has no effect " + why);
        }
    };
    // Headless --list-controls without a session stops after init.
    const bool drawsNoFrame = headless && options.session.empty() && !options.demo && options.listControls;
    if (drawsNoFrame) {
        for (const char* name : {"--size", "--samples", "--camera", "--step"}) {
            idle(name, "here: --list-controls without a session draws no frame");
        }
    }
    if (options.gif.empty()) {
        idle("--gif-every", "without --gif");
    }
    if (options.video.empty()) {
        idle("--video-fps", "without --video");
    }
    if (options.sheet.empty()) {
        idle("--sheet-count", "without --sheet");
        idle("--sheet-columns", "without --sheet");
    }
    if (options.framesDir.empty()) {
        idle("--overwrite-frames", "without --frames-dir");
    }
    if (options.gif.empty() && options.video.empty() && options.sheet.empty() && options.framesDir.empty() &&
        options.screenshot.empty()) {
        idle("--frames", "without a picture output (--gif, --video, --sheet, --frames-dir or --screenshot)");
    }
    if (!headless) {
        idle("--no-progress", "in a window: the progress bar only shows headless");
    } else if (drawsNoFrame) {
        idle("--no-progress", "here: --list-controls without a session draws no frame");
    }
    if (headless) {
        idle("--close", "headless: it closes the window once the session is over");
    }
    if (!options.gif.empty()) {
        const GifSchedule schedule(options.step, options.gifEvery);
        if (schedule.drops()) {
            warnings.push_back("--gif-every " + std::to_string(options.gifEvery) + " at this --step asks for " +
                               rateText(schedule.askedRate()) + " GIF frames a second; a GIF shows at most " +
                               std::to_string(100 / GifSchedule::kShortestDelayCs) +
                               " (shorter delays play slowly): " + "it shows " + rateText(schedule.shownRate()) +
                               " a second, dropping the others to keep the animation's speed");
        }
    }
    return warnings;
}

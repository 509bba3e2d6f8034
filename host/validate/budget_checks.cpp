// Budget: a frame's time and the memory a run holds.

#include <GL/gl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/text/number_text.h"
#include "host/validate/check_families.h"
#include "host/validate/plugin_under_test.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const char* const kSanitizedReason =
    "this validator is built with AddressSanitizer, whose time and memory are not the plug-in's";

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Resident memory in bytes, from /proc; -1 when it cannot be read.
long long residentBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) {
        return -1;
    }
    long long size = 0, resident = -1;
    if (std::fscanf(file, "%lld %lld", &size, &resident) != 2) {
        resident = -1;
    }
    std::fclose(file);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

CheckOutcome frameTime(const CheckSettings& settings)
{
    if (kSanitized) {
        return skipped(kSanitizedReason);
    }
    constexpr int kFrames = 240;
    constexpr double kBudget = 1.0 / 60.0;
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return skipped("the plug-in does not start: " + error);
    }
    plugin->host().clock().play();
    std::vector<double> seconds;
    int over = 0;
    // Once more than half the frames are over, the median is too: stop there.
    for (int i = 0; i < kFrames && over <= kFrames / 2; ++i) {
        plugin->beginFrame();
        const double start = now();
        const FrameRecord record = plugin->drawFrame();
        glFinish();  // what the frame drew counts too
        seconds.push_back(now() - start);
        over += seconds.back() > kBudget;
        plugin->endFrame(record);
    }
    // The median: one slow frame of a busy machine is no fault of the plug-in.
    const size_t middle = seconds.size() / 2;
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<long>(middle), seconds.end());
    const double median = seconds[middle];
    if (median > kBudget) {
        return failed("redraw_driver: the median frame of " + std::to_string(seconds.size()) + " took " +
                      numberText(median * 1000) + " ms, more than a 60 Hz frame (16.7 ms)");
    }
    return passed();
}

CheckOutcome memoryFlat(const CheckSettings& settings)
{
    if (kSanitized) {
        return skipped(kSanitizedReason);
    }
    constexpr int kWarmUp = 120;
    constexpr int kFrames = 1200;
    constexpr long long kGrowth = 16ll << 20;
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return skipped("the plug-in does not start: " + error);
    }
    plugin->host().clock().play();
    for (int i = 0; i < kWarmUp; ++i) {
        plugin->frame();
    }
    const long long start = residentBytes();
    for (int i = 0; i < kFrames; ++i) {
        plugin->frame();
    }
    const long long end = residentBytes();
    if (start < 0 || end < 0) {
        return skipped("resident memory cannot be read from /proc/self/statm");
    }
    if (end - start > kGrowth) {
        return failed("redraw_driver: resident memory grew by " +
                      numberText(static_cast<double>(end - start) / (1 << 20)) + " MiB over frames " +
                      std::to_string(kWarmUp) + " to " + std::to_string(kWarmUp + kFrames) + " (more than 16 MiB)");
    }
    return passed();
}

}  // namespace

std::vector<ValidationCheck> budgetChecks()
{
    return {
        {"budget.frame-time", "the median frame (redraw_driver and its drawing) takes at most 1/60 s", 120, frameTime},
        {"budget.memory", "resident memory grows by at most 16 MiB over 1200 frames after a warm-up", 300, memoryFlat},
    };
}

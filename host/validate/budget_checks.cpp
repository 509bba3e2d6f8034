// Budget: a frame's time and the memory a run holds.

#include <GL/gl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "host/abi/signal_safe_calls.h"
#include "host/text/number_text.h"
#include "host/validate/check_families.h"
#include "host/validate/plugin_under_test.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer is detected at compile time, by a macro or, where the compiler has it, by
// __has_feature. Both budget checks skip when this is true.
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

// How long this process's drawing thread has waited for a CPU, in seconds:
// the time a busy machine takes from a frame, which is not the plug-in's.
double waitedForCpu()
{
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    unsigned long long running = 0, waiting = 0;
    if (!file) {
        return 0;
    }
    if (std::fscanf(file, "%llu %llu", &running, &waiting) != 2) {
        waiting = 0;
    }
    std::fclose(file);
    return static_cast<double>(waiting) * 1e-9;
}

// Bytes the plug-in and the host hold from malloc, whatever the pages.
long long heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

// Resident memory in bytes, from /proc; -1 when it cannot be read.
long long residentBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) {
        return -1;
    }
    // The first two fields of statm are the total and the resident size. Both must be read for the
    // second to count.
    long long size = 0, resident = -1;
    if (std::fscanf(file, "%lld %lld", &size, &resident) != 2) {
        resident = -1;
    }
    std::fclose(file);
    // statm counts pages, so 2560 resident pages of 4096 bytes give 10485760 bytes.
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
    double waitedInAll = 0;
    int over = 0;
    // Once more than half the frames are over, the median is too: stop there.
    for (int i = 0; i < kFrames && over <= kFrames / 2; ++i) {
        plugin->beginFrame();
        const double start = monotonicSeconds();
        const double waited = waitedForCpu();
        const FrameRecord record = plugin->drawFrame();
        glFinish();  // what the frame drew counts too
        // The frame's own time: the wall clock less the wait for a CPU.
        seconds.push_back(monotonicSeconds() - start - (waitedForCpu() - waited));
        waitedInAll += waitedForCpu() - waited;
        over += seconds.back() > kBudget;
        plugin->endFrame(record);
    }
    // The median: one slow frame of a busy machine is no fault of the plug-in.
    const size_t middle = seconds.size() / 2;
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<long>(middle), seconds.end());
    const double median = seconds[middle];
    if (median > kBudget) {
        return failed("redraw_driver: the median frame of " + std::to_string(seconds.size()) + " took " +
                      numberText(median * 1000) + " ms, more than a 60 Hz frame (16.7 ms), besides the " +
                      numberText(waitedInAll * 1000) + " ms the frames waited for a CPU in all");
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
    // Memory counted at each quarter: a leak grows in every one of them,
    // while a busy machine's one-off growth (a driver thread's arena, pages
    // touched once) does not.
    constexpr int kQuarters = 4;
    long long heap[kQuarters + 1], resident[kQuarters + 1];
    heap[0] = heapBytes();
    resident[0] = residentBytes();
    for (int quarter = 1; quarter <= kQuarters; ++quarter) {
        for (int i = 0; i < kFrames / kQuarters; ++i) {
            plugin->frame();
        }
        heap[quarter] = heapBytes();
        resident[quarter] = residentBytes();
    }
    if (resident[0] < 0 || resident[kQuarters] < 0) {
        return skipped("resident memory cannot be read from /proc/self/statm");
    }
    bool heapGrows = true, residentGrows = true;
    for (int quarter = 1; quarter <= kQuarters; ++quarter) {
        heapGrows = heapGrows && heap[quarter] - heap[quarter - 1] > kGrowth / (2LL * kQuarters);
        residentGrows = residentGrows && resident[quarter] - resident[quarter - 1] > kGrowth / (2LL * kQuarters);
    }
    const bool heapLeaks = heapGrows && heap[kQuarters] - heap[0] > kGrowth;
    const long long grown = heapLeaks ? heap[kQuarters] - heap[0] : resident[kQuarters] - resident[0];
    if (heapLeaks || (residentGrows && grown > kGrowth)) {
        return failed(std::string("redraw_driver: ") + (heapLeaks ? "memory held from malloc" : "resident memory") +
                      " grew by " + numberText(std::round(static_cast<double>(grown) / (1 << 20) * 10) / 10) +
                      " MiB over frames " + std::to_string(kWarmUp) + " to " + std::to_string(kWarmUp + kFrames) +
                      " (more than 16 MiB), in each quarter of them");
    }
    return passed();
}

}  // namespace

std::vector<ValidationCheck> budgetChecks()
{
    return {
        {"budget.frame-time", "the median frame (redraw_driver and its drawing) takes at most 1/60 s", 120, frameTime},
        {"budget.memory",
         "memory (held from malloc, or resident) does not grow by more than 16 MiB over 1200 frames after a warm-up, "
         "steadily in each quarter",
         300, memoryFlat},
    };
}

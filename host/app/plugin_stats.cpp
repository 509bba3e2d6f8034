/*
 * Gathers one small record per drawn frame through add() and sums them up in text() once the run
 * is over. The figures are worked out only there, from copies, so frames_ keeps its drawing order
 * and text() can be called again. The memory figures come from the caller, and peakResidentKiB()
 * supplies one of them.
 */
#include "host/app/plugin_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "host/text/counted_noun.h"
#include "host/text/number_text.h"

namespace {

// The value at `fraction` of the sorted values, nearest-rank: the smallest
// with at least that fraction of them at or below it.
template <typename T>
T rankedValue(std::vector<T> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // For 120 values at 0.95 the rank is 114, so index 113 is read; for 4 values at 0.5 it is 2,
    // the lower of the two middle ones. `values` must not be empty.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

std::string milliseconds(double seconds) { return decimalsText(seconds * 1000, 3) + " ms"; }

// to_string brings the minus itself, so only the plus is added; no change reads "+0".
std::string signedBytes(long long bytes) { return (bytes >= 0 ? "+" : "") + std::to_string(bytes); }

}  // namespace

void PluginStats::add(const FrameRecord& frame)
{
    frames_.push_back({frame.index, frame.pluginSeconds, frame.glCalls});
}

std::string PluginStats::text(const PluginMemory& memory) const
{
    std::string text = "plug-in stats: " + countedNoun(static_cast<long long>(frames_.size()), "frame") + "\n";
    if (frames_.empty()) {
        // Two lines here as well, so the block keeps its five lines without frames.
        text += "frame time: no frame drawn\nGL calls per frame: no frame drawn\n";
    } else {
        std::vector<double> seconds;
        std::vector<long long> glCalls;
        for (const Frame& frame : frames_) {
            seconds.push_back(frame.seconds);
            glCalls.push_back(frame.glCalls);
        }
        // Searched in frames_ rather than in the plain values, to keep the frame's index;
        // max_element returns the first of equal maxima.
        const auto slowest = std::max_element(frames_.begin(), frames_.end(),
                                              [](const Frame& a, const Frame& b) { return a.seconds < b.seconds; });
        const auto busiest = std::max_element(frames_.begin(), frames_.end(),
                                              [](const Frame& a, const Frame& b) { return a.glCalls < b.glCalls; });
        text += "frame time: median " + milliseconds(rankedValue(seconds, 0.5)) + ", 95th percentile " +
                milliseconds(rankedValue(seconds, 0.95)) + ", worst " + milliseconds(slowest->seconds) + " (frame " +
                std::to_string(slowest->index) + ")\n";
        text += "GL calls per frame: median " + std::to_string(rankedValue(glCalls, 0.5)) + ", worst " +
                std::to_string(busiest->glCalls) + " (frame " + std::to_string(busiest->index) + ")\n";
    }
    text += "heap in use: " + std::to_string(memory.heapAfterInit) + " bytes after init, " +
            std::to_string(memory.heapAtEnd) + " bytes at end (" +
            signedBytes(memory.heapAtEnd - memory.heapAfterInit) + ")\n";
    text += "peak resident size: " + std::to_string(memory.peakResidentKiB) + " KiB\n";
    return text;
}

long long peakResidentKiB()
{
    rusage usage{};
    // This is a high-water mark of the whole process, host included, and it does not fall when
    // memory is freed.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

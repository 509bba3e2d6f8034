// --stats' block as PluginStats writes it: the ranks it takes (nearest-rank,
// the first frame of the highest), and the block of a run without frames.

#include "host/app/plugin_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

FrameRecord frame(int index, double milliseconds, long long glCalls)
{
    FrameRecord record;
    record.index = index;
    record.pluginSeconds = milliseconds / 1000;
    record.glCalls = glCalls;
    return record;
}

TEST(PluginStats, TakesNearestRanksAndNamesTheFirstFrameOfTheHighest)
{
    struct Case {
        std::vector<double> milliseconds;
        std::vector<long long> glCalls;
        std::string timeLine;
        std::string glLine;
    };
    const std::vector<Case> cases = {
        {{2.5},
         {7},
         "median 2.500 ms, 95th percentile 2.500 ms, worst 2.500 ms (frame 0)",
         "median 7, worst 7 (frame 0)"},
        // Even counts take the lower middle: the smallest with half at or below it.
        {{4, 1, 3, 2},
         {5, 9, 9, 1},
         "median 2.000 ms, 95th percentile 4.000 ms, worst 4.000 ms (frame 0)",
         "median 5, worst 9 (frame 1)"},
        // 20 frames: the 95th percentile is the 19th smallest, not the worst.
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 19},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         "median 10.000 ms, 95th percentile 19.000 ms, worst 20.000 ms (frame 18)",
         "median 1, worst 1 (frame 0)"},
        // A slow first frame stays out of the median and the percentile.
        {{30, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4},
         "median 1.000 ms, 95th percentile 1.000 ms, worst 30.000 ms (frame 0)",
         "median 3, worst 4 (frame 20)"},
    };
    for (const Case& c : cases) {
        PluginStats stats;
        for (std::size_t i = 0; i < c.milliseconds.size(); ++i) {
            stats.add(frame(static_cast<int>(i), c.milliseconds[i], c.glCalls[i]));
        }
        const std::string frames = std::to_string(c.milliseconds.size()) +
                                   (c.milliseconds.size() == 1 ? " frame" : " frames");
        EXPECT_EQ(stats.text({1000, 1500, 2048}), "plug-in stats: " + frames + "\nframe time: " + c.timeLine +
                                                      "\nGL calls per frame: " + c.glLine +
                                                      "\nheap in use: 1000 bytes after init, 1500 bytes at end "
                                                      "(+500)\npeak resident size: 2048 KiB\n");
    }
}

TEST(PluginStats, SaysSoWhenNoFrameWasDrawnAndShowsAHeapThatShrank)
{
    EXPECT_EQ(PluginStats().text({4096, 1024, 10}), "plug-in stats: 0 frames\n"
                                                    "frame time: no frame drawn\n"
                                                    "GL calls per frame: no frame drawn\n"
                                                    "heap in use: 4096 bytes after init, 1024 bytes at end (-3072)\n"
                                                    "peak resident size: 10 KiB\n");
}

}  // namespace

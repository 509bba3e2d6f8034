// Which frames a GIF keeps and how long each shows: never under 2/100 s,
// and the whole as long as the animation it shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/output/gif_schedule.h"

namespace {

struct Played {
    std::vector<long long> kept;      // the frames kept, by index in the run
    std::vector<long long> delaysCs;  // as the GIF writer rounds them: the running sum, rounded
};

// The schedule over frames first..first+frames-1 of a run.
Played play(double step, int every, long long frames, long long first = 0)
{
    GifSchedule schedule(step, every, first);
    Played played;
    double shown = 0;
    long long written = 0;
    for (long long index = first; index < first + frames; ++index) {
        if (schedule.keeps(index)) {
            played.kept.push_back(index);
            shown += schedule.take();
            const long long due = std::llround(shown * 100);
            played.delaysCs.push_back(due - written);
            written = due;
        }
    }
    return played;
}

TEST(GifSchedule, NoDelayIsUnderTwoHundredthsAndTheGifLastsAsLongAsTheAnimation)
{
    const struct {
        double step;
        int every;
        long long frames;
        bool drops;
    } cases[] = {
        {1.0 / 60, 1, 600, true},  {0.001, 2, 5000, true},    {0.001, 1, 777, true}, {0.0199, 1, 1000, true},
        {1.0 / 60, 2, 696, false}, {1.0 / 60, 4, 700, false}, {0.02, 1, 300, false}, {0.5, 3, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << " every " << c.every);
        const Played played = play(c.step, c.every, c.frames);
        ASSERT_FALSE(played.kept.empty());
        EXPECT_EQ(played.kept.front(), 0);
        long long total = 0;
        long long longest = 0;
        for (long long delay : played.delaysCs) {
            EXPECT_GE(delay, GifSchedule::kShortestDelayCs);
            total += delay;
            longest = std::max(longest, delay);
        }
        const double animationCs = c.frames * c.step * 100;
        EXPECT_LE(std::abs(total - animationCs), longest + 0.5) << total << " cs for " << animationCs << " cs";
        EXPECT_EQ(GifSchedule(c.step, c.every).drops(), c.drops);
        // Every frame asked for is kept unless they come too fast.
        const long long asked = (c.frames + c.every - 1) / c.every;
        if (c.drops) {
            EXPECT_LT(static_cast<long long>(played.kept.size()), asked);
        } else {
            EXPECT_EQ(static_cast<long long>(played.kept.size()), asked);
        }
        for (long long index : played.kept) {
            EXPECT_EQ(index % c.every, 0) << "only frames asked for are kept";
        }
    }
}

// --gif-every 2 at 1/60 s (the demo's) keeps every other frame, 3 and 4
// hundredths each, as the GIF writer always wrote it.
TEST(GifSchedule, FramesSlowEnoughAreKeptWithTheirOwnDurations)
{
    const Played played = play(1.0 / 60, 2, 12);
    EXPECT_EQ(played.kept, (std::vector<long long>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(played.delaysCs, (std::vector<long long>{3, 4, 3, 3, 4, 3}));
}

TEST(GifSchedule, SaysTheRateAskedForAndTheRateShown)
{
    const struct {
        double step;
        int every;
        double asked, shown;
    } cases[] = {{1.0 / 60, 1, 60, 40}, {0.001, 2, 500, 50}, {1.0 / 60, 2, 30, 30}, {0.01, 1, 100, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << " every " << c.every);
        const GifSchedule schedule(c.step, c.every);
        EXPECT_NEAR(schedule.askedRate(), c.asked, 1e-6);
        EXPECT_NEAR(schedule.shownRate(), c.shown, 0.05);
    }
}

TEST(GifSchedule, StartsFromTheFirstFrameShown)
{
    const Played played = play(1.0 / 60, 3, 10, 100);
    EXPECT_EQ(played.kept, (std::vector<long long>{100, 103, 106, 109}));
    EXPECT_FALSE(GifSchedule(1.0 / 60, 3, 100).keeps(99));
}

}  // namespace

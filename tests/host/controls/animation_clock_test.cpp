#include "host/controls/animation_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AnimationClock, StandsStillUntilPlayed)
{
    AnimationClock clock;
    EXPECT_FALSE(clock.playing());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(clock.tick());
    }
    EXPECT_EQ(clock.time(), 0.0);
}

TEST(AnimationClock, PlaysByOneFixedStepPerFrameAndPausesInPlace)
{
    AnimationClock clock(0.25);
    clock.tick();  // an editing frame draws time 0
    clock.play();
    EXPECT_TRUE(clock.tick());
    EXPECT_TRUE(clock.tick());
    EXPECT_EQ(clock.time(), 0.5);
    clock.pause();
    EXPECT_FALSE(clock.tick());
    EXPECT_EQ(clock.time(), 0.5);
    clock.togglePlaying();
    clock.tick();
    EXPECT_EQ(clock.time(), 0.75);
}

TEST(AnimationClock, RewindGoesBackToZeroAndKeepsPlaying)
{
    AnimationClock clock;
    clock.play();
    clock.tick();
    clock.tick();
    clock.rewind();
    EXPECT_EQ(clock.time(), 0.0);
    EXPECT_TRUE(clock.playing());
    clock.tick();
    EXPECT_EQ(clock.time(), 0.0) << "the frame after the rewind shows time 0";
    clock.tick();
    EXPECT_DOUBLE_EQ(clock.time(), 1.0 / 60.0);
}

// Time 0 is drawn after the start and after every rewind, playing or not, so
// that a replay shows the first run's times frame for frame.
TEST(AnimationClock, TheFirstFrameAfterTheStartOrARewindShowsTimeZero)
{
    const auto times = [](AnimationClock& clock, int frames) {
        std::vector<double> out;
        for (int i = 0; i < frames; ++i) {
            clock.tick();
            out.push_back(clock.time());
        }
        return out;
    };
    AnimationClock clock(0.5);
    clock.play();
    const std::vector<double> expected = {0.0, 0.5, 1.0};
    EXPECT_EQ(times(clock, 3), expected);
    clock.rewind();
    EXPECT_EQ(times(clock, 3), expected) << "rewound while playing";
    clock.pause();
    clock.rewind();
    EXPECT_EQ(times(clock, 2), std::vector<double>({0.0, 0.0})) << "rewound while paused";
    clock.play();
    EXPECT_EQ(times(clock, 2), std::vector<double>({0.5, 1.0})) << "time 0 was drawn already";
}

TEST(AnimationClock, LongRunsHaveNoAccumulatedError)
{
    AnimationClock clock;  // 1/60 s is not exact in binary; summing it would drift
    clock.play();
    for (int i = 0; i <= 36000; ++i) {  // time 0, then 36000 steps
        clock.tick();
    }
    EXPECT_DOUBLE_EQ(clock.time(), 600.0);
}

TEST(AnimationClock, ASingleStepWhilePausedMovesOneStepOnce)
{
    AnimationClock clock(0.5);
    clock.tick();  // time 0 is drawn first
    clock.stepOnce();
    EXPECT_TRUE(clock.tick());
    EXPECT_DOUBLE_EQ(clock.time(), 0.5);
    EXPECT_FALSE(clock.tick()) << "one step, then paused again";
    EXPECT_FALSE(clock.playing());
    clock.play();
    clock.stepOnce();  // playing: every tick steps; nothing is held over
    clock.tick();
    clock.pause();
    EXPECT_FALSE(clock.tick());
    EXPECT_DOUBLE_EQ(clock.time(), 1.0);
}

// tickFrames moves the clock as as many tick()s do, from every state it
// can be in: fresh, paused with a step asked for, playing, rewound.
TEST(AnimationClock, TicksManyFramesAtOnceAsOneByOne)
{
    const auto prepare = [](AnimationClock& clock, int state) {
        if (state >= 1) {
            clock.tick();
            clock.stepOnce();
        }
        if (state >= 2) {
            clock.play();
            clock.tick();
        }
        if (state >= 3) {
            clock.rewind();
        }
    };
    for (int state = 0; state < 4; ++state) {
        for (const long long count : {0LL, 1LL, 2LL, 7LL}) {
            AnimationClock atOnce, oneByOne;
            prepare(atOnce, state);
            prepare(oneByOne, state);
            atOnce.tickFrames(count);
            for (long long i = 0; i < count; ++i) {
                oneByOne.tick();
            }
            EXPECT_EQ(atOnce.steps(), oneByOne.steps()) << "state " << state << ", " << count << " ticks";
            atOnce.tick();
            oneByOne.tick();
            EXPECT_EQ(atOnce.steps(), oneByOne.steps()) << "state " << state << ", the tick after";
        }
    }
}

}  // namespace

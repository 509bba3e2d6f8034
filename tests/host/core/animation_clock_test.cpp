/*
 * Checks a clock that moves by a fixed step per tick() while playing and stands still otherwise.
 * The result of tick() tells whether time moved, and time() reads the position.
 */
#include "host/core/animation_clock.h"

#include <gtest/gtest.h>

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
    // A step of 0.25 is exact in binary, so the times can be compared with EXPECT_EQ.
    AnimationClock clock(0.25);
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
    EXPECT_DOUBLE_EQ(clock.time(), 1.0 / 60.0);
}

TEST(AnimationClock, LongRunsHaveNoAccumulatedError)
{
    AnimationClock clock;  // 1/60 s is not exact in binary; summing it would drift
    clock.play();
    // 36000 ticks of 1/60 s make 600 s.
    for (int i = 0; i < 36000; ++i) {
        clock.tick();
    }
    EXPECT_DOUBLE_EQ(clock.time(), 600.0);
}

TEST(AnimationClock, ASingleStepWhilePausedMovesOneStepOnce)
{
    AnimationClock clock(0.5);
    // The request waits for the next tick(), which uses it up without starting playback.
    clock.stepOnce();
    EXPECT_TRUE(clock.tick());
    EXPECT_DOUBLE_EQ(clock.time(), 0.5);
    EXPECT_FALSE(clock.tick()) << "one step, then paused again";
    EXPECT_FALSE(clock.playing());
    clock.play();
    clock.stepOnce();  // playing: every tick steps; nothing is held over
    clock.tick();
    clock.pause();
    // Time stands at 1.0 here; a leftover step would return true and move it to 1.5.
    EXPECT_FALSE(clock.tick());
    EXPECT_DOUBLE_EQ(clock.time(), 1.0);
}

}  // namespace

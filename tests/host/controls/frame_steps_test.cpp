#include "host/controls/frame_steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each frame's steps as a list, written out: paused at 0, played, paused,
// rewound and played again, a jump (a seek), a frame standing, played on.
const std::vector<long long> kShown = {0, 0, 0, 1, 2, 3, 3, 3, 0, 1, 2, 70, 70, 71, 72, 72, 5, 6};

// The runs the same frames make: first steps, count, advancing.
struct RunOf {
    long long first, count;
    bool advancing;
};
const std::vector<RunOf> kRuns = {{0, 3, false},  {1, 3, true},  {3, 2, false},  {0, 3, true},
                                  {70, 2, false}, {71, 2, true}, {72, 1, false}, {5, 2, true}};

TEST(FrameSteps, KeepsEveryFramesStepsAddedOneByOneOrAsRuns)
{
    FrameSteps single, runs;
    for (const long long steps : kShown) {
        single.add(steps);
    }
    for (const RunOf& run : kRuns) {
        runs.addRun(run.first, run.count, run.advancing);
    }
    for (const FrameSteps* frames : {&single, &runs}) {
        ASSERT_EQ(frames->frames(), static_cast<long long>(kShown.size()));
        for (std::size_t f = 0; f < kShown.size(); ++f) {
            EXPECT_EQ(frames->stepsOf(static_cast<long long>(f)), kShown[f]) << "frame " << f;
        }
        // Frames not drawn yet: playing on from the last (frame 17 at 6).
        EXPECT_EQ(frames->stepsOf(18), 7);
        EXPECT_EQ(frames->stepsOf(100), 89);
    }
}

TEST(FrameSteps, NumbersTheFramesOfARunNotDrawnYetAsPlayingOnFromFrameZero)
{
    const FrameSteps none;
    for (const long long frame : {0LL, 1LL, 900LL}) {
        EXPECT_EQ(none.stepsOf(frame), frame);
        EXPECT_EQ(none.frameShowing(frame), frame);
    }
}

// A drawn frame first (the latest), else one to come; none for steps a
// seek jumped over that no frame to come reaches.
TEST(FrameSteps, FindsTheFrameShowingASteps)
{
    FrameSteps frames;
    for (const long long steps : kShown) {
        frames.add(steps);
    }
    const struct {
        long long steps, frame;
    } cases[] = {{0, 8},   {1, 9},   {2, 10}, {3, 7},   {5, 16}, {6, 17},
                 {70, 12}, {72, 15}, {7, 18}, {10, 21}, {4, -1}, {40, 51}};
    for (const auto& c : cases) {
        EXPECT_EQ(frames.frameShowing(c.steps), c.frame) << "steps " << c.steps;
    }
}

// A run of one frame takes the way of the frames after it, whichever way
// they go; runs as long as a session's cap are counted exactly.
TEST(FrameSteps, RunsAsLongAsASessionsCapAreExact)
{
    FrameSteps frames;
    frames.add(4);
    frames.addRun(4, 10000000, false);
    frames.addRun(1, 10000000, true);
    EXPECT_EQ(frames.frames(), 20000001);
    EXPECT_EQ(frames.stepsOf(10000000), 4);
    EXPECT_EQ(frames.stepsOf(10000001), 1);
    EXPECT_EQ(frames.stepsOf(20000000), 10000000);
    EXPECT_EQ(frames.frameShowing(4), 10000004) << "the later run's frame at 4";
}

}  // namespace

#include "host/session/session_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/session/session_parser.h"
#include "tests/host/session/parsed_session.h"

namespace {

// One step as a short word, for comparing whole sequences at a glance.
std::string describe(const SessionStep& step)
{
    switch (step.kind) {
    case SessionStep::SetSlider: return "set " + std::to_string(step.value);
    case SessionStep::SetButton: return step.pressed ? "down" : "up";
    case SessionStep::Play: return "play";
    case SessionStep::Pause: return "pause";
    case SessionStep::Rewind: return "rewind";
    case SessionStep::Seek: return "seek " + std::to_string(step.frames);
    case SessionStep::Frames: return "frames " + std::to_string(step.frames);
    case SessionStep::MoveCamera:
        return "camera " + std::to_string(step.camera.view.yawDegrees) + (step.eased ? " eased" : "");
    case SessionStep::ShowCaption: return "caption " + step.text + " " + std::to_string(step.frames);
    }
    return "?";
}

// What each command becomes, and the frames it draws at 0.1 s per frame.
TEST(SessionSteps, EachCommandBecomesItsStepsInOrder)
{
    const struct {
        const char* text;
        std::vector<std::string> steps;
        long long frames;
    } cases[] = {
        {"click save\n", {"down", "frames 1", "up", "frames 1"}, 2},
        {"edit 3\n", {"pause", "frames 3"}, 3},
        {"play 2\n", {"play", "frames 2"}, 2},
        {"play 0.26s\nedit 1\n", {"play", "frames 3", "pause", "frames 1"}, 4},   // 2.6 frames: 3
        {"play 0.01s\n", {"play", "frames 1"}, 1},                                // at least one
        {"play\nedit 1\n", {"play", "pause", "frames 1"}, 1},                     // a play without a count draws none
        {"seek 0\nseek 90\n", {"seek 0", "frames 1", "seek 90", "frames 1"}, 2},  // each draws only the frame sought
        {"set x 1.5\npress b\nrelease b\nrewind\npause\ncamera 30 10 12\nedit 1\n",
         {"set 1.500000", "down", "up", "rewind", "pause", "camera 30.000000", "pause", "frames 1"},
         1},
        // A camera move's ease and a caption's length go to their steps; a
        // caption draws no frame of its own.
        {"camera 30 10 12 over 0.5s ease\ncaption \"hop\" for 0.26s\ncaption off\nedit 1\n",
         {"camera 30.000000 eased", "caption hop 3", "caption  0", "pause", "frames 1"},
         1},
    };
    for (const auto& c : cases) {
        const Session session = parsed(c.text);
        SessionSteps steps;
        std::string error;
        ASSERT_TRUE(sessionSteps(session, 0.1, &steps, &error)) << c.text << error;
        std::vector<std::string> seen;
        for (const SessionStep& step : steps.steps) {
            seen.push_back(describe(step));
        }
        EXPECT_EQ(seen, c.steps) << c.text;
        EXPECT_EQ(steps.frames, c.frames) << c.text;
    }
}

// Each step keeps the command it came from, for the runner's messages.
TEST(SessionSteps, EachStepNamesItsCommand)
{
    const Session session = parsed("set x 1\n\nclick save\nedit 2\n");
    SessionSteps steps;
    std::string error;
    ASSERT_TRUE(sessionSteps(session, 0.1, &steps, &error)) << error;
    std::vector<int> lines;
    for (const SessionStep& step : steps.steps) {
        lines.push_back(session.commands[step.command].line);
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 3, 3, 3, 4, 4}));
}

// The frames a session draws, counted before anything is loaded: each
// `play Ts` and the whole session are capped as `edit N` is; a click is
// two frames of the cap.
TEST(SessionSteps, CapsEveryPlayAndTheWholeSessionAndRefusesNoFrameAtAll)
{
    const struct {
        const char* text;
        double step;
        long long frames;   // when counted
        const char* error;  // when refused
    } cases[] = {
        {"edit 2\nclick save\nplay 1s\n", 0.1, 14, nullptr},
        {"play 166666.65s\n", 1.0 / 60, 9999999, nullptr},
        {"play 1e300s\n", 1.0 / 60, 0,
         "t:1: this asks for more than 10000000 frames at 0.016666666666666666 s per frame"},
        {"play 2e17s\n", 1.0 / 60, 0,
         "t:1: this asks for more than 10000000 frames at 0.016666666666666666 s per frame"},
        {"edit 1\nplay 1s\n", 1e-9, 0, "t:2: this asks for more than 10000000 frames at 1e-09 s per frame"},
        {"edit 9999999\nedit 1\nedit 1\n", 0.1, 0, "t:3: this takes the session beyond 10000000 frames"},
        {"edit 9999998\nclick save\n", 0.1, 10000000, nullptr},
        {"edit 9999999\nclick save\n", 0.1, 0, "t:2: this takes the session beyond 10000000 frames"},
        // A seek's replayed frames count toward the cap, its one drawn frame
        // toward the frames drawn.
        {"seek 9999999\n", 0.1, 1, nullptr},
        {"seek 10000000\n", 0.1, 0, "t:1: this asks for more than 10000000 frames"},
        {"edit 5\nseek 9999999\n", 0.1, 0, "t:2: this takes the session beyond 10000000 frames"},
        // What a seek replays is its frame's steps, not its number: frame
        // 9400000 is 400001 steps in (after nine million paused frames);
        // frame 0 of a session that seeks first is as far as that seek.
        {"edit 9000000\nplay 500000\nseek 9400000\n", 0.1, 9500001, nullptr},
        {"seek 4000000\nedit 1\nseek 0\n", 0.1, 3, nullptr},
        {"seek 4000000\nedit 1\nseek 0\nseek 0\n", 0.1, 0, "t:4: this takes the session beyond 10000000 frames"},
        // A camera move is written back as its count of frames, which must
        // read back: no longer than the cap either.
        {"camera 10 10 30 over 166667s\nedit 1\n", 1.0 / 60, 0,
         "t:1: this asks for more than 10000000 frames at 0.016666666666666666 s per frame"},
        {"camera 10 10 30 over 166666.65s\nedit 1\n", 1.0 / 60, 1, nullptr},
        {"camera 10 10 30 over 10000000\nedit 1\n", 0.1, 1, nullptr},
        {"", 0.1, 0, "t: the session draws no frame (it needs an edit, a click, or a play with a count)"},
        {"set x 1\nplay\nrewind\n", 0.1, 0,
         "t: the session draws no frame (it needs an edit, a click, or a play with a count)"},
    };
    for (const auto& c : cases) {
        const Session session = parsed(c.text);
        SessionSteps steps;
        std::string error;
        const bool counted = sessionSteps(session, c.step, &steps, &error);
        EXPECT_EQ(counted, c.error == nullptr) << c.text;
        EXPECT_EQ(counted ? steps.frames : 0, c.frames) << c.text;
        EXPECT_EQ(counted ? "" : error, c.error == nullptr ? "" : c.error) << c.text;
    }
    // 200 lines of play 1.5e17s once overflowed a signed sum.
    std::string many;
    for (int i = 0; i < 200; ++i) {
        many += "play 1.5e17s\n";
    }
    SessionSteps steps;
    std::string error;
    EXPECT_FALSE(sessionSteps(parsed(many), 1.0 / 60, &steps, &error));
    EXPECT_EQ(error, "t:1: this asks for more than 10000000 frames at 0.016666666666666666 s per frame");
}

}  // namespace

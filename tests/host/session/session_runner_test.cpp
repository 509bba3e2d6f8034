#include "host/session/session_runner.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/session/session_parser.h"

namespace {

// The state a frame would see, sampled at every frame the runner hands out.
struct RunnerFrame {
    double time;
    bool playing;
    // The value of slider 15; save below it tells whether button 26 is held down.
    double x;
    bool save;
};

class SessionRunnerTest : public ::testing::Test {
protected:
    SessionRunnerTest()
    {
        // The labels, ids and the range -5 to 5 reappear word for word in the error messages at
        // the end, so a change here means changing those rows.
        panel_.addSlider(15, "start(X)", -5.0f, 5.0f, 0.01f, 0.0f);
        panel_.addButton(26, "save");
        panel_.addButton(27, "read file");
    }

    std::vector<RunnerFrame> run(const std::string& text, std::string* error = nullptr)
    {
        Session session;
        std::string parseError;
        EXPECT_TRUE(parseSession(text, "t.session", &session, &parseError)) << parseError;
        SessionSteps steps;
        EXPECT_TRUE(sessionSteps(session, clock_.step(), &steps, &parseError)) << parseError;
        SessionRunner runner(session, steps, panel_, clock_, buttons_, camera_);
        if (error != nullptr) {
            *error = runner.error();
        }
        std::vector<RunnerFrame> frames;
        while (runner.nextFrame()) {
            clock_.tick();  // as the host does at the start of each frame
            frames.push_back(
                {clock_.time(), clock_.playing(), panel_.findById(15)->value, panel_.findById(26)->pressed});
        }
        if (runner.valid()) {
            EXPECT_EQ(static_cast<long long>(frames.size()), runner.totalFrames());
        }
        return frames;
    }

    ControlPanel panel_;
    AnimationClock clock_{0.1};
    // Built on panel_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    PanelButtonPresser buttons_{panel_};
    Camera camera_;
};

TEST_F(SessionRunnerTest, EditsPlaysPausesAndRewindsFrameByFrame)
{
    // The frames are 2 + 3 + 1 + 2 = 8: 0.2s is two steps of 0.1, while pause, rewind and the play
    // without a count add none and only change the frames after them.
    const auto frames = run("edit 2\nplay 3\npause\nedit 1\nplay\nrewind\nplay 0.2s\n");
    ASSERT_EQ(frames.size(), 8u);
    // After the rewind the first frame shows time 0 again.
    const double times[] = {0, 0, 0.1, 0.2, 0.3, 0.3, 0, 0.1};
    const bool playing[] = {false, false, true, true, true, false, true, true};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_NEAR(frames[i].time, times[i], 1e-12) << "frame " << i;
        EXPECT_EQ(frames[i].playing, playing[i]) << "frame " << i;
    }
}

TEST_F(SessionRunnerTest, ClickHoldsTheButtonForOneFrameThenReleasesForOne)
{
    // The click takes two frames, down and then up, and the first edit adds one more with the
    // button up. press, release and set take no frame; they show in the next one, so the button is
    // down for both frames of "edit 2".
    const auto frames = run("set \"start(X)\" 1.25\nclick save\nedit 1\npress 26\nedit 2\nrelease save\nedit 1\n");
    ASSERT_EQ(frames.size(), 6u);
    const bool save[] = {true, false, false, true, true, false};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].save, save[i]) << "frame " << i;
        EXPECT_EQ(frames[i].x, 1.25);
    }
}

TEST_F(SessionRunnerTest, MovesTheCameraBeforeTheNextFrame)
{
    Session session;
    std::string error;
    ASSERT_TRUE(parseSession("edit 1\ncamera 30 10 12 1 2 3\nedit 1\ncamera -5 -6 7\nedit 1\ncamera fit\nedit 1\n",
                             "t.session", &session, &error))
        << error;
    camera_ = Camera(50, 5, 20, {7, 7, 7});  // the run's own view
    SessionSteps steps;
    ASSERT_TRUE(sessionSteps(session, clock_.step(), &steps, &error)) << error;
    SessionRunner runner(session, steps, panel_, clock_, buttons_, camera_);
    const Camera fitted(0, Camera::kFitPitch, 33, {-1, -2, -40});
    // Given before the first nextFrame, because "camera -5 -6 7" takes its target from this view
    // and "camera fit" takes all of it.
    runner.useFittedView(fitted);
    std::vector<Camera> seen;
    while (runner.nextFrame()) {
        seen.push_back(camera_);
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].yawDegrees, 50) << "the run's own view until the first camera line";
    EXPECT_EQ(seen[1].yawDegrees, 30);
    EXPECT_EQ(seen[1].pitchDegrees, 10);
    EXPECT_EQ(seen[1].distance, 12);
    EXPECT_EQ(seen[1].target, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(seen[2].yawDegrees, -5);
    EXPECT_EQ(seen[2].distance, 7);
    EXPECT_EQ(seen[2].target, fitted.target) << "a view without a target turns about the fitted view's";
    EXPECT_EQ(seen[3].distance, fitted.distance) << "camera fit: the fitted view itself";
    EXPECT_EQ(seen[3].target, fitted.target);
}

// A move goes linearly from the view it starts from to the one named, over
// its frames (a count, or seconds at the step), ends exactly there and stays;
// a camera line during a move starts from where the move had got to.
TEST_F(SessionRunnerTest, MovesTheCameraLinearlyOverItsFrames)
{
    Session session;
    std::string error;
    ASSERT_TRUE(parseSession("camera 10 20 30 1 2 3\nedit 1\ncamera 50 0 10 5 -2 3 over 4\nedit 6\n"
                             "camera 10 20 30 1 2 3 over 0.2s\nedit 1\ncamera 90 10 20 over 3\nedit 3\n",
                             "t.session", &session, &error))
        << error;
    SessionSteps steps;
    ASSERT_TRUE(sessionSteps(session, clock_.step(), &steps, &error)) << error;
    // 1 + 6 + 1 + 3 from the edit lines alone; the lengths after "over" add nothing.
    EXPECT_EQ(steps.frames, 11) << "a move draws no frame of its own";
    SessionRunner runner(session, steps, panel_, clock_, buttons_, camera_);
    const Camera fitted(0, Camera::kFitPitch, 33, {-1, -2, -40});
    runner.useFittedView(fitted);
    std::vector<Camera> seen;
    while (runner.nextFrame()) {
        seen.push_back(camera_);
    }
    ASSERT_EQ(seen.size(), 11u);
    // The first move, from 10 to 50 over 4 frames, shows 20 in its first frame and holds 50 once
    // done. The second heads back to 10 over 2 frames but gets only one, so it stops halfway at
    // 30. The third starts from that 30 and adds 20 a frame up to 90.
    const double yaw[] = {10, 20, 30, 40, 50, 50, 50, 30, 50, 70, 90};
    // The last move goes from 3, where the second had got to, to the fitted target's -1 in thirds.
    const double targetX[] = {1, 2, 3, 4, 5, 5, 5, 3, 3 + (-1 - 3) / 3.0, 3 + 2 * (-1 - 3) / 3.0, -1};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_DOUBLE_EQ(seen[i].yawDegrees, yaw[i]) << "frame " << i;
        EXPECT_DOUBLE_EQ(seen[i].target[0], targetX[i]) << "frame " << i;
    }
    // Frame 2 is halfway through the first move: pitch 20 to 0, distance 30 to 10 and target y 2
    // to -2.
    EXPECT_DOUBLE_EQ(seen[2].pitchDegrees, 10);
    EXPECT_DOUBLE_EQ(seen[2].distance, 20);
    EXPECT_DOUBLE_EQ(seen[2].target[1], 0);
    EXPECT_EQ(seen[4].distance, 10) << "exactly the view named at the move's end";
    EXPECT_EQ(seen[10].target, fitted.target) << "a move without a target ends on the fitted view's";
}

// An eased move keeps a linear move's path and ends, but starts and stops at
// rest: each frame's fraction of the way is the smoothstep of the linear one,
// its first and last steps shorter than its middle ones, and it ends exactly
// on the view named.
TEST_F(SessionRunnerTest, AnEasedMoveStartsAndStopsAtRest)
{
    Session session;
    std::string error;
    ASSERT_TRUE(parseSession("camera 0 0 10 0 0 0\nedit 1\ncamera 80 40 50 8 -4 2 over 8 ease\nedit 9\n", "t.session",
                             &session, &error))
        << error;
    SessionSteps steps;
    ASSERT_TRUE(sessionSteps(session, clock_.step(), &steps, &error)) << error;
    SessionRunner runner(session, steps, panel_, clock_, buttons_, camera_);
    std::vector<Camera> seen;
    while (runner.nextFrame()) {
        seen.push_back(camera_);
    }
    ASSERT_EQ(seen.size(), 10u);
    // Frame 0 shows the view before the move, frame k of it the move's kth.
    for (int k = 0; k <= 8; ++k) {
        const double t = k / 8.0;
        const double s = t * t * (3 - 2 * t);
        EXPECT_DOUBLE_EQ(seen[k].yawDegrees, 80 * s) << "frame " << k;
        EXPECT_DOUBLE_EQ(seen[k].distance, 10 + 40 * s) << "frame " << k;
        EXPECT_DOUBLE_EQ(seen[k].target[1], -4 * s) << "frame " << k;
    }
    const double first = seen[1].yawDegrees - seen[0].yawDegrees;
    const double middle = seen[5].yawDegrees - seen[4].yawDegrees;
    const double last = seen[8].yawDegrees - seen[7].yawDegrees;
    EXPECT_LT(first, 10) << "slower than the linear 10 degrees a frame at the start";
    EXPECT_GT(middle, 10) << "and faster in the middle";
    EXPECT_DOUBLE_EQ(first, last) << "symmetric";
    EXPECT_EQ(seen[8].yawDegrees, 80);
    EXPECT_EQ(seen[9].yawDegrees, 80) << "and stays there";
    EXPECT_EQ(seen[8].target, (std::array<double, 3>{8, -4, 2})) << "exactly the view named at its end";
    EXPECT_TRUE(runner.cameraMove().eased());
}

// A caption shows from the frame after its line: until the next caption
// line, for its N frames (or T seconds' worth), or not at all after
// `caption off`; a later line replaces one still showing.
TEST_F(SessionRunnerTest, ShowsEachCaptionOnTheFramesItNames)
{
    Session session;
    std::string error;
    ASSERT_TRUE(
        parseSession("edit 1\ncaption \"a\"\nedit 2\ncaption \"b\" for 2\nedit 3\ncaption \"c\" for 0.3s\n"
                     "edit 1\ncaption \"d\"\nedit 1\ncaption off\nplay 1\ncaption \"e\" for 1\nseek 4\nedit 1\n",
                     "t.session", &session, &error))
        << error;
    SessionSteps steps;
    ASSERT_TRUE(sessionSteps(session, clock_.step(), &steps, &error)) << error;
    SessionRunner runner(session, steps, panel_, clock_, buttons_, camera_);
    std::vector<std::string> seen;
    while (runner.nextFrame()) {
        seen.push_back(runner.caption());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", "a", "a", "b", "b", "", "c", "d", "", "e", ""}));
}

// The fitted view costs a repaint before the first frame: the session asks
// for it only when a frame shows it.
TEST_F(SessionRunnerTest, NeedsTheFittedViewOnlyWhenAFrameShowsIt)
{
    // What counts is the view in place when a frame is drawn. "play" and "set" draw none, so a
    // whole camera line after them still comes in time, while "edit 1" before it shows the run's
    // own view. "camera fit" and a view without a target need the fitted view whatever the run
    // started from.
    const struct {
        const char* text;
        bool runFromIt;  // the run's own view is the fitted one
        bool needed;
    } cases[] = {
        {"edit 1\n", true, true},
        {"edit 1\n", false, false},
        {"camera 1 2 3 4 5 6\nedit 1\n", true, false},
        {"set \"start(X)\" 1\ncamera 1 2 3 4 5 6\nclick save\n", true, false},
        {"edit 1\ncamera 1 2 3 4 5 6\nedit 1\n", true, true},
        {"camera 1 2 3\nedit 1\n", false, true},
        {"camera 1 2 3 4 5 6\nedit 1\ncamera fit\nedit 1\n", false, true},
        {"play\ncamera 1 2 3 4 5 6\nplay 1\n", true, false},
        {"camera 1 2 3 4 5 6 over 2\nedit 1\n", true, true},  // a move starts from the run's view
        {"camera 1 2 3 4 5 6 over 2\nedit 1\n", false, false},
    };
    for (const auto& c : cases) {
        Session session;
        std::string error;
        ASSERT_TRUE(parseSession(c.text, "t.session", &session, &error)) << error;
        SessionSteps steps;
        ASSERT_TRUE(sessionSteps(session, clock_.step(), &steps, &error)) << error;
        // The question is answered from the session alone, before any call to nextFrame, so a host
        // can ask it ahead of the first frame.
        const SessionRunner runner(session, steps, panel_, clock_, buttons_, camera_);
        EXPECT_EQ(runner.needsFittedView(c.runFromIt), c.needed) << c.text << "run from it: " << c.runFromIt;
    }
}

// What the host counts before loading anything and what the runner then
// hands out are the same frames, whatever the commands.
TEST_F(SessionRunnerTest, HandsOutExactlyTheFramesCountedBeforeLoading)
{
    // 0.26s and 0.01s are no whole number of 0.1 steps, so they show whether both sides round
    // alike.
    for (const char* text : {"click save\n", "click save\nclick 26\nplay 0.26s\n", "edit 2\nplay\nplay 0.01s\n",
                             "camera 30 10 12\nplay 3\nrewind\npress save\nedit 1\nrelease save\nplay 1s\n"}) {
        Session session;
        SessionSteps steps;
        std::string error;
        ASSERT_TRUE(parseSession(text, "t.session", &session, &error)) << error;
        ASSERT_TRUE(sessionSteps(session, clock_.step(), &steps, &error)) << error;
        // run parses the text again and plays it on the fixture's panel and clock, which carry
        // their state over from the text before; the count must not depend on it.
        EXPECT_EQ(static_cast<long long>(run(text).size()), steps.frames) << text;
    }
}

struct Unresolvable {
    const char* text;
    const char* expected;
};

// Takes the parameter through WithParamInterface because SessionRunnerTest already derives from
// ::testing::Test, and TestWithParam would bring in a second such base.
class SessionRunnerError : public SessionRunnerTest, public ::testing::WithParamInterface<Unresolvable> {};

TEST_P(SessionRunnerError, StopsBeforeAnyFrameWithTheLineAtFault)
{
    std::string error;
    // Several rows put "edit 1" ahead of the bad line; the empty result shows that not even that
    // frame is handed out.
    const auto frames = run(GetParam().text, &error);
    EXPECT_TRUE(frames.empty()) << "nothing runs when any line is bad";
    EXPECT_EQ(error, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SessionRunnerError,
    ::testing::Values(
        Unresolvable{"edit 1\nset rotation 5\n",
                     "t.session:2: the plug-in registered no control \"rotation\" (its sliders: \"start(X)\")"},
        Unresolvable{"edit 1\n\nclick 99\n", "t.session:3: the plug-in registered no control id 99 (its "
                                             "buttons: \"save\", \"read file\")"},
        Unresolvable{"set save 1\nedit 1\n", "t.session:1: \"save\" is a button; use press, release or click"},
        Unresolvable{"press 15\nedit 1\n", "t.session:1: \"start(X)\" is a slider; use set"},
        Unresolvable{"set \"start(X)\" 5.5\nedit 1\n",
                     "t.session:1: 5.5 is outside the range of \"start(X)\", -5 to 5"},
        Unresolvable{"set \"start(X)\" -7\nedit 1\n", "t.session:1: -7 is outside the range of \"start(X)\", -5 to 5"},
        // The value as written, not as printed back: 5.0000001 is not "5".
        Unresolvable{"set \"start(X)\" 5.0000001\nedit 1\n",
                     "t.session:1: 5.0000001 is outside the range of \"start(X)\", -5 to 5"},
        Unresolvable{"set \"start\x01(X)\xff\" 1\nedit 1\n",
                     "t.session:1: the plug-in registered no control \"start\\x01(X)\\xFF\" (its sliders: "
                     "\"start(X)\")"}));

}  // namespace

// The window driven as a user drives it: real X events (xdotool, through
// the XTEST extension) sent to a window on an X server of the test's own.
// Keys tapped faster than frames are drawn, the quit keys, drags that orbit
// and pan, Home and F, the timeline's buttons, its loop and its scrub bar,
// and the session's outputs closed whole while the window stays open.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/host/support/own_x_server.h"
#include "tests/host/support/trace_reading.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kProbe = std::string(TEST_PLUGIN_DIR) + "/libprobe_plugin.so";
const std::string kXdotool = XDOTOOL;

// The window's size and the middle of its view (the panel's column is 320
// wide, the timeline 34 high).
constexpr int kWidth = 800, kHeight = 600;
constexpr int kViewX = 560, kViewY = 280;
const std::string kStartCamera = "0,15,10,0,0,0";

// Where --list-controls says the timeline's widgets are, by name (window
// pixels, origin top left).
struct WidgetBox {
    float x = 0, y = 0, w = 0, h = 0;
};
std::map<std::string, WidgetBox> timelineWidgets(const std::string& listing)
{
    std::map<std::string, WidgetBox> widgets;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        char name[16] = {};
        WidgetBox box;
        if (std::sscanf(line.c_str(), "window timeline shows %15s at %f,%f size %fx%f", name, &box.x, &box.y, &box.w,
                        &box.h) == 5) {
            widgets[name] = box;
        }
    }
    return widgets;
}

// The clock's time in each line of the probe plug-in's log, in steps of 1/60 s.
std::vector<long> loggedSteps(const std::string& log)
{
    std::vector<long> steps;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find("time=");
        if (at != std::string::npos) {
            steps.push_back(std::lround(std::stod(line.substr(at + 5)) * 60));
        }
    }
    return steps;
}

// The session's camera lines ("camera 0 15 10 0 0 0"), in order.
std::vector<std::string> cameraLines(const std::string& recording)
{
    std::vector<std::string> lines;
    std::istringstream in(recording);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("camera ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start"; }

    // Starts the host in a window of its own, with `args` before the plug-in.
    void start(std::vector<std::string> args, const std::string& plugin = kProbe)
    {
        HostInvocation call;
        call.args = {kHost,       "--window", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                     "--modeler", kModeler};
        call.args.insert(call.args.end(), args.begin(), args.end());
        call.args.push_back(plugin);
        call.workdir = dir_.path();
        call.keepDisplay = true;
        call.setEnv = {"DISPLAY=" + server_.display(), "PROBE_LOG=" + dir_.file("probe.log")};
        call.timeoutSeconds = 90;
        host_ = std::make_unique<RunningHost>(call);
        // Mapped, and the pointer over its view: without a window manager the
        // keys go to the window under the pointer.
        xdotool({"search", "--sync", "--onlyvisible", "--name", "modeler-host"});
        waitFor([this] { return !loggedSteps(log()).empty(); }, "the first frame");
        xdotool(inWindow({"mousemove", "--window", "%1", std::to_string(kViewX), std::to_string(kViewY)}));
    }

    HostRun finish() { return host_->wait(); }

    // `commands` run on the host's window, which they name "%1"
    // (mousemove --window %1 X Y: window coordinates).
    static std::vector<std::string> inWindow(const std::vector<std::string>& commands)
    {
        std::vector<std::string> args = {"search", "--onlyvisible", "--name", "modeler-host"};
        args.insert(args.end(), commands.begin(), commands.end());
        return args;
    }

    void xdotool(const std::vector<std::string>& args)
    {
        HostInvocation call;
        call.args = {kXdotool};
        call.args.insert(call.args.end(), args.begin(), args.end());
        call.workdir = dir_.path();
        call.keepDisplay = true;
        call.setEnv = {"DISPLAY=" + server_.display()};
        call.timeoutSeconds = 30;
        const HostRun run = runProcess(call);
        ASSERT_EQ(run.status, 0) << "xdotool failed: " << run.err;
    }

    // Waits (up to 30 s) until `done`, failing the test if it never is.
    template <typename Done>
    void waitFor(Done done, const std::string& what)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "timed out waiting for " << what << "; log:\n" << log();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Lets the window draw a few frames.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

    std::string log() const
    {
        return fileExists(dir_.file("probe.log")) ? readTextFile(dir_.file("probe.log")) : std::string();
    }

    OwnXServer server_{"1024x768x24"};
    ScopedTempDir dir_{ScopedTempDir::Enter::No};
    std::unique_ptr<RunningHost> host_;
};

// Twenty taps of S, each a press and a release with 1 ms between them,
// all within a frame or two: every one is a step of its own.
TEST_F(WindowInput, EveryQuickTapIsSeenAndCtrlQEndsTheRunWithItsOutputsWhole)
{
    start({"--camera", kStartCamera, "--gif", "a.gif", "--trace", "t.csv"});
    std::vector<std::string> taps = {"key", "--delay", "1"};
    taps.insert(taps.end(), 20, "s");
    xdotool(taps);
    waitFor([this] { return loggedSteps(log()).back() >= 20; }, "twenty steps");
    settle();
    const std::vector<long> steps = loggedSteps(log());
    EXPECT_EQ(steps.back(), 20) << "one step a tap, no tap lost and none doubled";
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_LE(steps[i] - steps[i - 1], 1) << "a frame took two steps at once";
    }

    xdotool({"key", "ctrl+q"});
    const HostRun run = finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote a.gif ("), std::string::npos) << run.out;
    const std::string gif = readTextFile(dir_.file("a.gif"));
    ASSERT_FALSE(gif.empty());
    EXPECT_EQ(gif.back(), 0x3B) << "the GIF ends with its trailer";
    const std::string trace = readTextFile(dir_.file("t.csv"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n');
}

TEST_F(WindowInput, EscapeClosesTheWindowAndEndsTheRunWithExitZero)
{
    start({"--camera", kStartCamera, "--record", "r.session"});
    xdotool({"key", "Escape"});
    const HostRun run = finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote r.session ("), std::string::npos) << run.out;
}

// A click after a fast move leaves the view; Shift+drag and a middle drag
// pan it (angles and distance kept); Home goes back to the start; F fits
// it, to the view a headless run of the same view's size fits.
TEST_F(WindowInput, DragsPanTheViewAClickAfterAFastMoveDoesNotTurnItHomeAndFRestoreAndFit)
{
    start({"--camera", kStartCamera, "--record", "r.session"});
    xdotool(inWindow(
        {"mousemove", "--window", "%1", "400", "100", "mousemove", "--window", "%1", "700", "450", "click", "1"}));
    settle();
    xdotool(inWindow({"mousemove", "--window", "%1",        "500",       "300",      "keydown", "shift", "mousedown",
                      "1",         "sleep",    "0.2",       "mousemove", "--window", "%1",      "540",   "300",
                      "sleep",     "0.2",      "mousemove", "--window",  "%1",       "580",     "330",   "sleep",
                      "0.2",       "mouseup",  "1",         "keyup",     "shift"}));
    settle();
    xdotool(inWindow({"mousemove", "--window", "%1", "600", "300", "mousedown", "2", "sleep", "0.2", "mousemove",
                      "--window", "%1", "600", "250", "sleep", "0.2", "mouseup", "2"}));
    settle();
    xdotool({"key", "Home"});
    settle();
    xdotool({"key", "f"});
    settle();
    xdotool({"key", "Escape"});
    const HostRun run = finish();
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> cameras = cameraLines(readTextFile(dir_.file("r.session")));
    ASSERT_GE(cameras.size(), 5u) << readTextFile(dir_.file("r.session"));
    EXPECT_EQ(cameras.front(), "camera 0 15 10 0 0 0");
    std::vector<std::string> panned;
    for (std::size_t i = 1; i + 2 < cameras.size(); ++i) {
        EXPECT_EQ(cameras[i].rfind("camera 0 15 10 ", 0), 0u) << "the view turned: " << cameras[i];
        panned.push_back(cameras[i]);
    }
    EXPECT_GE(panned.size(), 2u) << "both drags panned";
    EXPECT_EQ(cameras[cameras.size() - 2], "camera 0 15 10 0 0 0") << "Home";

    // The fitted view of the same scene in a picture of the view's size.
    HostInvocation headless;
    headless.args = {kHost,       "--headless", "--size",   "480x566",     "--modeler", kModeler,
                     "--session", "-",          "--record", "fit.session", kProbe};
    headless.stdinText = "edit 1\n";
    headless.workdir = dir_.path();
    const HostRun fitted = runProcess(headless);
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    const std::vector<std::string> fit = cameraLines(readTextFile(dir_.file("fit.session")));
    ASSERT_FALSE(fit.empty());
    // The same scene measured by another GL (GLX against EGL): equal to
    // within the feedback's single precision.
    const auto numbers = [](const std::string& line) {
        std::istringstream in(line.substr(std::string("camera ").size()));
        std::vector<double> values;
        for (double v = 0; in >> v;) {
            values.push_back(v);
        }
        return values;
    };
    const std::vector<double> shown = numbers(cameras.back()), expected = numbers(fit.front());
    ASSERT_EQ(shown.size(), 6u) << cameras.back();
    ASSERT_EQ(expected.size(), 6u) << fit.front();
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(shown[i], expected[i], 1e-3) << "F: " << cameras.back() << " against " << fit.front();
    }
}

// The timeline's buttons, clicked where the window says they are: Step
// steps, Loop and Play repeat the frames reached so far. The session's
// GIF, sheet and trace are whole when it ends, while the window stays open,
// the same as headless; the recording goes on until the window closes.
TEST_F(WindowInput, TheTimelineStepsAndLoopsAndTheSessionsOutputsAreWholeWhenItEnds)
{
    const std::string session = "play 20\npause\n";
    writeTextFile(dir_.file("s.session"), session);
    HostInvocation layout;
    layout.args = {kHost,       "--window", "--close",   "--size",    "800x600", "--list-controls",
                   "--modeler", kModeler,   "--session", "s.session", kProbe};
    layout.workdir = dir_.path();
    layout.keepDisplay = true;
    layout.setEnv = {"DISPLAY=" + server_.display()};
    const HostRun laidOut = runProcess(layout);
    ASSERT_EQ(laidOut.status, 0) << laidOut.err;
    std::map<std::string, std::pair<int, int>> buttons;  // the middle of each
    for (const auto& [name, box] : timelineWidgets(laidOut.out)) {
        buttons[name] = {static_cast<int>(box.x + box.w / 2), static_cast<int>(box.y + box.h / 2)};
    }
    ASSERT_EQ(buttons.size(), 5u) << laidOut.out;

    HostInvocation straight = layout;
    straight.args = {kHost, "--headless", "--modeler", kModeler, "--session", "s.session", "--trace", "h.csv", kProbe};
    ASSERT_EQ(runProcess(straight).status, 0);

    start({"--camera", kStartCamera, "--session", "s.session", "--gif", "a.gif", "--sheet", "s.png", "--trace", "t.csv",
           "--record", "r.session"});
    // Closed whole with the session, the window still open.
    waitFor([this] { return fileExists(dir_.file("s.png")); }, "the sheet");
    const std::size_t sessionFrames = loggedSteps(log()).size();
    const long sessionEnd = loggedSteps(log()).back();
    const std::string gif = readTextFile(dir_.file("a.gif"));
    ASSERT_FALSE(gif.empty());
    EXPECT_EQ(gif.back(), 0x3B) << "the GIF ends with its trailer";
    EXPECT_EQ(readTextFile(dir_.file("t.csv")), readTextFile(dir_.file("h.csv"))) << "the session's trace, whole";

    const auto click = [this, &buttons](const std::string& name) {
        xdotool(inWindow({"mousemove", "--window", "%1", std::to_string(buttons[name].first),
                          std::to_string(buttons[name].second), "click", "1"}));
        settle();
    };
    for (int i = 0; i < 3; ++i) {
        click("step");
    }
    EXPECT_EQ(loggedSteps(log()).back(), sessionEnd + 3) << "three steps past the session's end";
    click("loop");
    click("play");
    waitFor(
        [this, sessionFrames] {
            const std::vector<long> steps = loggedSteps(log());
            return std::count(steps.begin() + static_cast<long>(sessionFrames), steps.end(), 0) >= 2;
        },
        "two loops");
    xdotool({"key", "Escape"});
    const HostRun run = finish();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<long> steps = loggedSteps(log());
    EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), sessionEnd + 3)
        << "the loop ends where Loop was turned on";
    EXPECT_EQ(readTextFile(dir_.file("t.csv")), readTextFile(dir_.file("h.csv"))) << "nothing after the session";
    const std::string recording = readTextFile(dir_.file("r.session"));
    EXPECT_NE(recording.find("\nrewind\n"), std::string::npos) << "recorded until the window closed:\n" << recording;
}

// A click on the scrub bar a quarter along it shows the frame there again:
// its number the run's (the trace's, the recording's seek), its time that
// frame's, the one a straight run draws there (trace rows and time); the
// recording writes it as a seek and replays headless to the window's trace.
TEST_F(WindowInput, AClickOnTheScrubBarSeeksAndTheRecordingReplaysTheSeek)
{
    writeTextFile(dir_.file("s.session"), "edit 1\n");
    HostInvocation layout;
    layout.args = {kHost,       "--window", "--close",   "--size",    "800x600", "--list-controls",
                   "--modeler", kModeler,   "--session", "s.session", kProbe};
    layout.workdir = dir_.path();
    layout.keepDisplay = true;
    layout.setEnv = {"DISPLAY=" + server_.display()};
    const HostRun laidOut = runProcess(layout);
    ASSERT_EQ(laidOut.status, 0) << laidOut.err;
    const std::map<std::string, WidgetBox> widgets = timelineWidgets(laidOut.out);
    ASSERT_EQ(widgets.count("scrub"), 1u) << laidOut.out;
    const float x = widgets.at("scrub").x, y = widgets.at("scrub").y, w = widgets.at("scrub").w,
                h = widgets.at("scrub").h;

    start({"--camera", kStartCamera, "--trace", "t.csv", "--record", "r.session"});
    xdotool({"key", "space"});  // the window starts paused
    waitFor([this] { return loggedSteps(log()).back() >= 60; }, "a second played");
    xdotool({"key", "space"});
    settle();
    const int clickX = static_cast<int>(std::lround(x + w / 4));
    xdotool(inWindow({"mousemove", "--window", "%1", std::to_string(clickX),
                      std::to_string(static_cast<int>(y + h / 2)), "click", "1"}));
    settle();
    xdotool({"key", "Escape"});
    const HostRun run = finish();
    ASSERT_EQ(run.status, 0) << run.err;

    const long sought = loggedSteps(log()).back();  // the clock's steps shown
    const auto window = rowsByFrame(readTextFile(dir_.file("t.csv")));
    ASSERT_FALSE(window.empty());
    const std::vector<std::string>& shown = window.back();
    ASSERT_FALSE(shown.empty());
    char time[32];
    std::snprintf(time, sizeof time, ",%.6f,", sought / 60.0);
    EXPECT_EQ(shown.front().substr(0, std::string(time).size()), time) << "the frame's time";
    // The seek's own frame is drawn playing, as a seek is: the last such.
    const auto seekFrame = std::find_if(window.rbegin(), window.rend(), [](const std::vector<std::string>& rows) {
        return !rows.empty() && rows.front().find(",playing,") != std::string::npos;
    });
    ASSERT_NE(seekFrame, window.rend());
    const long seekIndex = static_cast<long>(window.rend() - seekFrame) - 1;

    // The frame asked for, by number: a quarter of the frames drawn before
    // the seek's (give or take the frame a pixel's rounding moves it), and
    // its time the seek's frame's.
    const std::string recording = readTextFile(dir_.file("r.session"));
    const std::size_t seekLine = recording.find("\nseek ");
    ASSERT_NE(seekLine, std::string::npos) << recording;
    const long frame = std::stol(recording.substr(seekLine + 6));
    EXPECT_NEAR(frame, (seekIndex - 1) / 4.0, 1.0) << "the seek's frame " << seekIndex;
    ASSERT_LT(frame, seekIndex);
    ASSERT_FALSE(window[frame].empty());
    const std::string frameTime = window[frame].front().substr(0, window[frame].front().find(',', 1) + 1);
    EXPECT_EQ(frameTime, time) << "frame " << frame << " showed the time the seek shows again";
    HostInvocation replay;
    replay.args = {kHost,       "--headless", "--modeler",  kModeler, "--session",
                   "r.session", "--trace",    "replay.csv", kProbe};
    replay.workdir = dir_.path();
    const HostRun replayed = runProcess(replay);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(readTextFile(dir_.file("replay.csv")), readTextFile(dir_.file("t.csv"))) << recording;

    // Straight: played from 0 to the frame, then paused there.
    writeTextFile(dir_.file("straight.session"), "play " + std::to_string(sought + 1) + "\npause\nedit 1\n");
    HostInvocation straight = replay;
    straight.args = {kHost,      "--headless", "--modeler", kModeler,       "--session", "straight.session",
                     "--camera", kStartCamera, "--trace",   "straight.csv", kProbe};
    ASSERT_EQ(runProcess(straight).status, 0);
    const auto straightFrames = rowsByFrame(readTextFile(dir_.file("straight.csv")));
    ASSERT_EQ(straightFrames.size(), static_cast<std::size_t>(sought + 2));
    EXPECT_EQ(*seekFrame, straightFrames[sought]) << "the seek's frame is the straight run's frame " << sought;
    EXPECT_EQ(shown, straightFrames.back()) << "paused there after it, as the straight run";
}

// A value typed into a slider (Ctrl+click on it) with every key tapped
// faster than a frame is drawn: each Backspace takes a character away and
// the Return sets the slider, none of them lost, in the order typed.
TEST_F(WindowInput, QuickTapsOfBackspaceAndReturnInATypedValueAreAllSeen)
{
    writeTextFile(dir_.file("s.session"), "edit 1\n");
    HostInvocation layout;
    // Laid out in the same view as the run below: the camera line's length
    // moves the sliders.
    layout.args = {kHost,       "--window", "--close",  "--size",     "800x600",   "--list-controls",
                   "--modeler", kModeler,   "--camera", kStartCamera, "--session", "s.session",
                   kProbe};
    layout.workdir = dir_.path();
    layout.keepDisplay = true;
    layout.setEnv = {"DISPLAY=" + server_.display()};
    const HostRun laidOut = runProcess(layout);
    ASSERT_EQ(laidOut.status, 0) << laidOut.err;
    WidgetBox alpha;
    bool found = false;
    for (const std::string& line : lines(laidOut.out)) {
        found = found || std::sscanf(line.c_str(), "window shows slider 3 \"alpha\" at %f,%f size %fx%f", &alpha.x,
                                     &alpha.y, &alpha.w, &alpha.h) == 4;
    }
    ASSERT_TRUE(found) << laidOut.out;

    start({"--camera", kStartCamera});
    const auto alphaLogged = [this] {
        const std::string text = log();
        const std::size_t at = text.rfind("alpha=");
        return at == std::string::npos ? std::string() : text.substr(at + 6, text.find(' ', at) - at - 6);
    };
    EXPECT_EQ(alphaLogged(), "2");
    xdotool(inWindow({"mousemove", "--window", "%1", std::to_string(static_cast<int>(alpha.x + alpha.w / 2)),
                      std::to_string(static_cast<int>(alpha.y + alpha.h / 2))}));
    // Ctrl held over frames of its own, so the click is a Ctrl+click however
    // slowly frames come.
    xdotool({"keydown", "ctrl"});
    settle();
    xdotool({"click", "1"});
    settle();
    xdotool({"keyup", "ctrl"});
    settle();
    // The value's text is selected: "7" replaces it, two Backspaces leave
    // nothing, then "4.5" and Return. The slider follows the text as it is
    // typed; a lost Backspace leaves "74.5" (10 once kept to the range). A
    // lost Return leaves the value being typed, which Escape then takes back
    // to 2 without closing the window; after the Return, Escape closes it.
    xdotool({"key", "--delay", "1", "7", "BackSpace", "BackSpace", "4", "period", "5", "Return"});
    waitFor([&alphaLogged] { return alphaLogged() == "4.5"; }, "the typed value");
    settle();
    xdotool({"key", "Escape"});
    const HostRun run = finish();
    EXPECT_EQ(run.status, 0) << "the window stayed open: the Return was lost";
    EXPECT_EQ(alphaLogged(), "4.5");
}

// At the window's default size and the panel's default width, with the
// fitted view's long value (its numbers in full), the camera line's Copy
// button and its text stay inside the panel's column.
TEST_F(WindowInput, TheCameraLineAndItsCopyButtonStayInThePanelAtItsDefaultWidth)
{
    writeTextFile(dir_.file("s.session"), "edit 1\n");
    HostInvocation layout;
    layout.args = {kHost,    "--window",  "--close",   "--list-controls", "--modeler",
                   kModeler, "--session", "s.session", SPRING_PLUGIN};
    layout.workdir = dir_.path();
    layout.keepDisplay = true;
    layout.setEnv = {"DISPLAY=" + server_.display()};
    const HostRun laidOut = runProcess(layout);
    ASSERT_EQ(laidOut.status, 0) << laidOut.err;
    WidgetBox copy;
    float lineRight = 0, lineBottom = 0;
    bool found = false;
    for (const std::string& line : lines(laidOut.out)) {
        found = found ||
                std::sscanf(line.c_str(), "window panel shows copy at %f,%f size %fx%f, the camera line to %f,%f",
                            &copy.x, &copy.y, &copy.w, &copy.h, &lineRight, &lineBottom) == 6;
    }
    ASSERT_TRUE(found) << laidOut.out;
    constexpr float kColumn = 320;  // the panel's default width
    EXPECT_GT(copy.w, 0);
    EXPECT_LE(copy.x + copy.w, kColumn) << "the Copy button is cut off";
    EXPECT_LE(lineRight, kColumn) << "the camera line runs past the column";
    EXPECT_GT(lineBottom, copy.y + copy.h) << "the fitted view's value takes more than one line, wrapped";
}

}  // namespace

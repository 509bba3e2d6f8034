// The window, opened for real under a virtual X server (Xvfb) and driven by
// sessions, whose button presses go to the panel's buttons as a mouse press
// does; the same sessions run headless must give the same "temp.txt" and
// the same trace.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/controls/camera.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/own_x_server.h"
#include "tests/host/support/png_reading.h"
#include "tests/host/support/scene_probe.h"
#include "tests/support/expected_panel.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kXvfbRun = XVFB_RUN;
const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kPlugins = TEST_PLUGIN_DIR;

class WindowTest : public ::testing::Test {
protected:
    HostRun openWindow(const std::string& plugin, const std::string& sessionText,
                       const std::vector<std::string>& extra = {})
    {
        writeTextFile(dir_.file("s.session"), sessionText);
        HostInvocation call;
        call.args = {kXvfbRun,       "-a",
                     "-s",           "-screen 0 1400x900x24",
                     kHost,          "--window",
                     "--close",      "--list-controls",
                     "--modeler",    kModeler,
                     "--session",    dir_.file("s.session"),
                     "--screenshot", dir_.file("shot.png")};
        call.args.insert(call.args.end(), extra.begin(), extra.end());
        call.args.push_back(plugin);
        call.workdir = dir_.path();
        call.setEnv = {"PROBE_LOG=" + dir_.file("probe.log")};
        return runProcess(call);
    }

    static std::vector<std::string> shownWidgets(const std::string& out)
    {
        std::vector<std::string> widgets;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("window shows ", 0) == 0) {
                widgets.push_back(line.substr(0, line.find(" at ")));
            }
        }
        return widgets;
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

TEST_F(WindowTest, TheRealPluginsPanelShowsItsControlsAndASavedClickRecordsAWaypoint)
{
    const HostRun run = openWindow(SPRING_PLUGIN, std::string("file temp.txt\n") + kDemoViewLine +
                                                      "edit 3\n"
                                                      "set \"start(X)\" 1.5\n"
                                                      "set \"start(Z)\" -4\n"
                                                      "edit 2\n"
                                                      "click save\n"
                                                      "edit 3\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected;
    for (const ExpectedSlider& c : kExpectedSliders) {
        expected.push_back("window shows slider " + std::to_string(c.id) + " \"" + c.label + "\"");
    }
    for (const ExpectedButton& c : kExpectedButtons) {
        expected.push_back("window shows button " + std::to_string(c.id) + " \"" + c.label + "\"");
    }
    EXPECT_EQ(shownWidgets(run.out), expected);

    // One click, one waypoint, in the plug-in's record format; the stream is
    // flushed when the host exits.
    EXPECT_EQ(readTextFile(dir_.file("temp.txt")), "1.500000 -0.900000 -24.000000\n ");

    Image shot;
    std::string error;
    ASSERT_TRUE(readPng(dir_.file("shot.png"), &shot, &error)) << error;
    // The default window: the panel's column on the left, the view beside it.
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
    std::set<unsigned> colours;
    int platform = 0;
    int creature = 0;
    int viewBackground = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = shot.pixel(x, y);
            const bool sceneBackground = isBackgroundColour(p);
            if (x < 300) {
                ASSERT_FALSE(sceneBackground) << "the 3-D view shows under the panel at " << x << "," << y;
                continue;
            }
            viewBackground += x >= 330 && sceneBackground;
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            platform += isPlatformColour(p);
            creature += p[0] > 140 && p[2] > 140 && p[1] < 120;
        }
    }
    EXPECT_GT(viewBackground, 950 * 720 / 3) << "the view does not fill the window beside the panel";
    EXPECT_GT(colours.size(), 50u) << "a blank or flat screenshot";
    EXPECT_GT(platform, 5000) << "the platform's colour is missing";
    EXPECT_GT(creature, 500) << "the creature's colour is missing";

    // The view is the 960 x 686 right of the 320-wide panel and above the
    // 34-high timeline, projected with its own aspect: the platform shows
    // where the camera puts it, and just left of its front face there is
    // only the background (with the window's aspect instead, the front face
    // would start 100 pixels further right).
    struct Probe {
        std::array<double, 3> at;
        bool platform;
    };
    for (const Probe& probe : {Probe{{-8, -2, -21}, true}, Probe{{-1, -2, -45}, true}, Probe{{-9.2, -2.5, -17}, true},
                               Probe{{-10.9, -2.5, -17}, false}}) {
        const PicturePoint point = projectToPicture(demoView(), 960, 720 - 34, probe.at);
        const int px = 320 + point.x;
        const int py = point.y;
        const int matching = countAround(shot, px, py, 3, probe.platform ? isPlatformColour : isBackgroundColour);
        EXPECT_EQ(matching, 49) << (probe.platform ? "no platform" : "not the background") << " at " << px << "," << py;
    }
}

// The panel shows the plug-in's time and the frames a second once a quarter
// second is over, and --stats prints its block when the window closes.
TEST_F(WindowTest, ThePanelShowsThePluginsFrameTimeAndStatsComeAtTheEnd)
{
    const HostRun run = openWindow(kPlugins + "/libcost_plugin.so", "play 40\n", {"--stats"});
    ASSERT_EQ(run.status, 0) << run.err;
    bool shown = false;
    for (const std::string& line : lines(run.out)) {
        double ms = -1, fps = -1;
        float x = -1, y = -1, w = 0, h = 0;
        int end = 0;
        if (std::sscanf(line.c_str(), "window panel shows \"plug-in %lf ms \u00b7 %lf fps\" at %f,%f size %fx%f%n", &ms,
                        &fps, &x, &y, &w, &h, &end) == 6 &&
            line[end] == '\0') {
            shown = true;
            EXPECT_GT(ms, 0);
            EXPECT_GT(fps, 1);
            // At the foot of the panel's column, under its 320 pixels.
            EXPECT_LT(x + w, 320);
            EXPECT_GT(y, 600);
        }
    }
    EXPECT_TRUE(shown) << run.out;
    EXPECT_NE(run.out.find("plug-in stats: 40 frames\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("GL calls per frame: median 10, worst 10 (frame 0)\n"), std::string::npos) << run.out;
}

TEST_F(WindowTest, AScriptedClickPressesTheButtonThroughThePanelAndTheSlidersReachThePlugin)
{
    const HostRun run = openWindow(kPlugins + "/libprobe_plugin.so", "edit 2\nset alpha 6.5\nclick go\nedit 3\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(shownWidgets(run.out),
              (std::vector<std::string>{"window shows slider 3 \"alpha\"", "window shows slider 8 \"beta gamma\"",
                                        "window shows button 4 \"go\""}));
    std::istringstream log(readTextFile(dir_.file("probe.log")));
    // First the repaint that measures the scene for the fitted view, with the
    // panel as init left it and the clock at 0; it shows in no frame.
    std::string measuring;
    ASSERT_TRUE(std::getline(log, measuring));
    EXPECT_EQ(measuring, "frame id=1 assigned=1 time=0.000000 alpha=2 beta=0 go=0");
    int frames = 0;
    int pressedFrames = 0;
    bool releasedAfterPress = false;
    for (std::string line; std::getline(log, line); ++frames) {
        const bool pressed = line.find("go=1") != std::string::npos;
        pressedFrames += pressed;
        releasedAfterPress = releasedAfterPress || (pressedFrames > 0 && !pressed);
        if (frames >= 2) {
            EXPECT_NE(line.find("alpha=6.5"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(frames, 7) << "the session's frames, one per window frame";
    EXPECT_GE(pressedFrames, 1) << "the click never reached the plug-in";
    EXPECT_TRUE(releasedAfterPress) << "the button stayed down";
}

// Sessions that start from no "temp.txt" and press buttons in the ways that
// once lost presses in the window: clicks between edits, a click as the very
// first command, back-to-back clicks with a slider move between them.
struct SameAsHeadless {
    const char* name;
    const char* session;
    const char* savedRecords;  // what "temp.txt" must hold afterwards
};

const SameAsHeadless kSameAsHeadless[] = {
    {"ThreeClicksBetweenEdits", "edit 5\nclick save\nclick save\nclick save\nedit 5\n",
     "0.000000 -0.900000 -20.000000\n 0.000000 -0.900000 -20.000000\n 0.000000 -0.900000 -20.000000\n "},
    {"ClickAsTheFirstCommand", "click save\nedit 2\n", "0.000000 -0.900000 -20.000000\n "},
    {"BackToBackClicksWithASetBetween", "click save\nset \"start(X)\" -1\nclick save\n",
     "0.000000 -0.900000 -20.000000\n -1.000000 -0.900000 -20.000000\n "},
    {"PressHeldOverFramesThenPlayAndRewind",
     "set \"start(X)\" 1\nset \"start(Z)\" -5\nedit 2\npress save\nedit 3\nrelease save\nedit 1\n"
     "set \"start(X)\" -1\nclick save\nplay 40\nrewind\nplay 5\npause\nedit 2\n",
     "1.000000 -0.900000 -25.000000\n -1.000000 -0.900000 -25.000000\n "},
};

class WindowMatchesHeadless : public ::testing::TestWithParam<SameAsHeadless> {
protected:
    struct Outcome {
        HostRun run;
        std::string temp;
        std::string trace;
    };

    // One run in a fresh directory, so it starts without "temp.txt".
    static Outcome runIn(const std::vector<std::string>& mode, const std::string& session)
    {
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeTextFile(dir.file("s.session"), session);
        HostInvocation call;
        call.args = mode;
        for (const char* arg :
             {"--modeler", kModeler.c_str(), "--session", "s.session", "--trace", "t.csv", SPRING_PLUGIN}) {
            call.args.push_back(arg);
        }
        call.workdir = dir.path();
        Outcome outcome{runProcess(call), "", ""};
        if (fileExists(dir.file("temp.txt"))) {
            outcome.temp = readTextFile(dir.file("temp.txt"));
        }
        if (fileExists(dir.file("t.csv"))) {
            outcome.trace = readTextFile(dir.file("t.csv"));
        }
        return outcome;
    }
};

TEST_P(WindowMatchesHeadless, AtEveryWindowSize)
{
    const Outcome headless = runIn({kHost, "--headless"}, GetParam().session);
    ASSERT_EQ(headless.run.status, 0) << headless.run.err;
    EXPECT_EQ(headless.temp, GetParam().savedRecords);
    ASSERT_FALSE(headless.trace.empty());
    for (const char* size : {"320x240", "1280x720"}) {
        const Outcome window = runIn(
            {kXvfbRun, "-a", "-s", "-screen 0 1400x900x24", kHost, "--window", "--close", "--size", size},
            GetParam().session);
        ASSERT_EQ(window.run.status, 0) << size << ": " << window.run.err;
        EXPECT_EQ(window.temp, headless.temp) << "window " << size;
        EXPECT_EQ(window.trace, headless.trace) << "window " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, WindowMatchesHeadless, ::testing::ValuesIn(kSameAsHeadless),
                         [](const ::testing::TestParamInfo<SameAsHeadless>& info) { return info.param.name; });

// What a window run does, recorded with --record, replays headless with the
// same trace: the session's clicks reach the panel as a mouse press does and
// are recorded from there, as a user's would be.
TEST(WindowRecording, AWindowRunRecordedReplaysHeadlessWithTheSameTrace)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    writeTextFile(dir.file("s.session"),
                  "file temp.txt\nedit 2\nset \"start(X)\" 1.5\nclick save\nclick save\nset \"start(Z)\" -3\n"
                  "press save\nedit 2\nrelease save\ncamera 20 15 30\nplay 20\nrewind\nplay 4\npause\nedit 2\n");
    HostInvocation window;
    window.args = {kXvfbRun,    "-a",        "-s",        "-screen 0 1400x900x24",
                   kHost,       "--window",  "--close",   "--modeler",
                   kModeler,    "--session", "s.session", "--record",
                   "r.session", "--trace",   "t1.csv",    SPRING_PLUGIN};
    window.workdir = dir.path();
    const HostRun shown = runProcess(window);
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string recording = readTextFile(dir.file("r.session"));
    for (const char* line : {"\npress \"save\"\nedit 1\nrelease \"save\"\n", "\ncamera 20 15 30 ", "\nrewind\n"}) {
        EXPECT_NE(recording.find(line), std::string::npos) << line << " missing from:\n" << recording;
    }

    HostInvocation headless;
    headless.args = {kHost,       "--headless", "--modeler", kModeler,     "--session",
                     "r.session", "--trace",    "t2.csv",    SPRING_PLUGIN};
    headless.workdir = dir.path();
    const HostRun replayed = runProcess(headless);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const std::string trace = readTextFile(dir.file("t1.csv"));
    EXPECT_NE(trace.find("\n33,"), std::string::npos) << "all 34 frames traced";
    EXPECT_EQ(trace.find("\n34,"), std::string::npos) << "all 34 frames traced";
    EXPECT_EQ(readTextFile(dir.file("t2.csv")), trace) << recording;
}

// The view is anti-aliased whatever visual the X server offers (Xvfb's
// have no multisampling): edges blend the scene's colours, so the view
// shows many more colours at 4 samples than at 1, the same scene (about 520
// against 200).
TEST(WindowAntialiasing, TheViewIsMultisampledUnderAnyVisual)
{
    std::map<int, std::size_t> colours;
    for (const int samples : {1, 4}) {
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeTextFile(dir.file("s.session"), std::string(kDemoViewLine) + "edit 2\n");
        HostInvocation call;
        call.args = {kXvfbRun,     "-a",        "-s",        "-screen 0 1400x900x24", kHost,
                     "--window",   "--close",   "--samples", std::to_string(samples), "--modeler",
                     kModeler,     "--session", "s.session", "--screenshot",          "shot.png",
                     SPRING_PLUGIN};
        call.workdir = dir.path();
        const HostRun run = runProcess(call);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
        Image shot;
        std::string error;
        ASSERT_TRUE(readPng(dir.file("shot.png"), &shot, &error)) << error;
        std::set<unsigned> seen;
        for (int y = 0; y < shot.height - 34; ++y) {
            for (int x = 330; x < shot.width; ++x) {
                const std::uint8_t* p = shot.pixel(x, y);
                seen.insert(p[0] << 16 | p[1] << 8 | p[2]);
            }
        }
        colours[samples] = seen.size();
    }
    EXPECT_GT(colours[4], colours[1] * 2) << colours[1] << " colours at 1 sample, " << colours[4] << " at 4";
}

// An OpenGL without multisampled framebuffers (Mesa told to offer 2.1
// without them) draws the view all the same, and says it is not
// anti-aliased; with --samples 1 nothing was asked, so nothing is said.
TEST(WindowAntialiasing, AWindowWithoutMultisamplingSaysSo)
{
    for (const char* samples : {"4", "1"}) {
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeTextFile(dir.file("s.session"), "edit 2\n");
        HostInvocation call;
        call.args = {
            kXvfbRun,    "-a",         "-s",       "-screen 0 1400x900x24", kHost,       "--window", "--close",
            "--samples", samples,      "--camera", "0,15,10,0,0,0",         "--modeler", kModeler,   "--session",
            "s.session", SPRING_PLUGIN};
        call.workdir = dir.path();
        call.setEnv = {"MESA_GL_VERSION_OVERRIDE=2.1",
                       "MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_object -GL_EXT_framebuffer_multisample"};
        const HostRun run = runProcess(call);
        ASSERT_EQ(run.status, 0) << run.err;
        const bool warned = run.err.find(
                                "warning: the window's OpenGL offers no multisampling: the view is not anti-aliased") !=
                            std::string::npos;
        EXPECT_EQ(warned, std::string(samples) != "1") << "--samples " << samples << ": " << run.err;
    }
}

// The display going away mid-run ends the run as a stop does: the outputs
// closed whole with the frames drawn, the reason said, a non-zero status.
TEST(WindowLost, ALostDisplayConnectionEndsTheRunWithWholeOutputs)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    OwnXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    writeTextFile(dir.file("s.session"), "edit 1000000\n");
    HostInvocation call;
    call.args = {kHost,
                 "--window",
                 "--modeler",
                 kModeler,
                 "--session",
                 dir.file("s.session"),
                 "--gif",
                 "a.gif",
                 "--trace",
                 "t.csv",
                 kPlugins + "/libprobe_plugin.so"};
    call.workdir = dir.path();
    call.keepDisplay = true;
    call.setEnv = {"DISPLAY=" + server.display(), "PROBE_LOG=" + dir.file("probe.log")};
    call.timeoutSeconds = 60;
    RunningHost running(call);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (readTextFile(dir.file("probe.log")).size() < 400 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server.end();
    const HostRun run = running.wait();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("the window's display connection was lost"), std::string::npos) << run.err;
    const std::string trace = readTextFile(dir.file("t.csv"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n') << "the trace ends on a whole line";
    const std::string gif = readTextFile(dir.file("a.gif"));
    ASSERT_FALSE(gif.empty());
    EXPECT_EQ(gif.back(), 0x3B) << "the GIF ends with its trailer";
    EXPECT_NE(run.out.find("wrote a.gif ("), std::string::npos) << run.out;
}

}  // namespace

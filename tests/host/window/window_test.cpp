// The window, opened for real under a virtual X server (Xvfb) and driven by
// sessions whose button presses are mouse clicks on the panel's buttons.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/host/support/png_reading.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kXvfbRun = XVFB_RUN;
const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kPlugins = TEST_PLUGIN_DIR;

class WindowTest : public ::testing::Test {
protected:
    HostRun openWindow(const std::string& plugin, const std::string& sessionText)
    {
        writeTextFile(dir_.file("s.session"), sessionText);
        HostInvocation call;
        call.args = {kXvfbRun, "-a", "-s", "-screen 0 1024x768x24", kHost, "--window", "--close",
                     "--list-controls", "--modeler", kModeler, "--session", dir_.file("s.session"),
                     "--screenshot", dir_.file("shot.png"), plugin};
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
    const HostRun run = openWindow(SPRING_PLUGIN,
                                   "file temp.txt\n"
                                   "edit 3\n"
                                   "set \"start(X)\" 1.5\n"
                                   "set \"start(Z)\" -4\n"
                                   "edit 2\n"
                                   "click save\n"
                                   "edit 3\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> expected = {
        "window shows slider 2 \"rotation\"",     "window shows slider 6 \"bottom mass\"",
        "window shows slider 7 \"body mass\"",    "window shows slider 8 \"head mass\"",
        "window shows slider 15 \"start(X)\"",    "window shows slider 17 \"start(Y)\"",
        "window shows slider 19 \"start(Z)\"",    "window shows slider 9 \"inertia\"",
        "window shows slider 22 \"potential\"",   "window shows slider 23 \"unit force\"",
        "window shows slider 24 \"cease\"",       "window shows slider 10 \"unawareness\"",
        "window shows slider 25 \"delay\"",       "window shows button 26 \"save\"",
        "window shows button 27 \"read file\"",
    };
    EXPECT_EQ(shownWidgets(run.out), expected);

    // One click, one waypoint, in the plug-in's record format; the stream is
    // flushed when the host exits.
    EXPECT_EQ(readTextFile(dir_.file("temp.txt")), "1.500000 -0.900000 -24.000000\n ");

    Image shot;
    std::string error;
    ASSERT_TRUE(readPng(dir_.file("shot.png"), &shot, &error)) << error;
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
    std::set<unsigned> colours;
    int platform = 0;
    int creature = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = shot.pixel(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            platform += p[2] > 110 && p[1] > 90 && p[0] < 110 && p[2] > p[0] + 40;
            creature += p[0] > 140 && p[2] > 140 && p[1] < 120;
        }
    }
    EXPECT_GT(colours.size(), 50u) << "a blank or flat screenshot";
    EXPECT_GT(platform, 5000) << "the platform's colour is missing";
    EXPECT_GT(creature, 500) << "the creature's colour is missing";
}

TEST_F(WindowTest, AScriptedClickPressesTheButtonThroughTheGuiAndTheSlidersReachThePlugin)
{
    const HostRun run = openWindow(kPlugins + "/libprobe_plugin.so", "edit 2\nset alpha 6.5\nclick go\nedit 3\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(shownWidgets(run.out), (std::vector<std::string>{"window shows slider 3 \"alpha\"",
                                                               "window shows slider 8 \"beta gamma\"",
                                                               "window shows button 4 \"go\""}));
    std::istringstream log(readTextFile(dir_.file("probe.log")));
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

}  // namespace

// modeler-host run as a user runs it, with tiny test plug-ins.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/host/support/png_reading.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kPlugins = TEST_PLUGIN_DIR;
const std::string kProbe = kPlugins + "/libprobe_plugin.so";

class HostCli : public ::testing::Test {
protected:
    HostRun host(std::vector<std::string> args, const std::string& stdinText = "")
    {
        HostInvocation call;
        call.args = {kHost, "--modeler", kModeler};
        call.args.insert(call.args.end(), args.begin(), args.end());
        call.workdir = dir_.path();
        call.setEnv = {"PROBE_LOG=" + dir_.file("probe.log")};
        call.stdinText = stdinText;
        return runProcess(call);
    }
    std::string session(const std::string& text)
    {
        writeTextFile(dir_.file("s.session"), text);
        return dir_.file("s.session");
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

TEST_F(HostCli, RefusesAMissingPluginInOneLineWithStatus2)
{
    const HostRun run = host({"--headless", dir_.file("libnot_there.so")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "modeler-host: plug-in " + dir_.file("libnot_there.so") + ": no such file\n");
}

TEST_F(HostCli, RefusesAPluginWithoutAnEntryPointNamingIt)
{
    const HostRun run = host({"--headless", kPlugins + "/libmissing_entry_plugin.so"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "modeler-host: plug-in " + kPlugins +
                           "/libmissing_entry_plugin.so: missing entry point 'redraw_driver'\n");
}

TEST_F(HostCli, RefusesAMissingDrawingLibrary)
{
    HostInvocation call;
    call.args = {kHost, "--headless", "--modeler", dir_.file("libmodeler.so"), kProbe};
    const HostRun run = runProcess(call);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "modeler-host: drawing library " + dir_.file("libmodeler.so") + ": no such file\n");
}

TEST_F(HostCli, ReportsAPluginThatCallsReservedCallbacksAndExits3)
{
    const HostRun run =
        host({"--headless", "--session", session("edit 3\n"), kPlugins + "/libreserved_callback_plugin.so"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("plug-in called callback 4 of patchControl, which is reserved"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("plug-in called callback 9 of patchControl"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("broke the boundary: 4 call(s)"), std::string::npos) << "1 in init + 3 frames\n"
                                                                                << run.err;
}

TEST_F(HostCli, StopsAtABadSessionLineBeforeLoadingThePlugin)
{
    const std::string path = session("set alpha 1\nedit 2\nedit two\n");
    const HostRun run = host({"--headless", "--session", path, kProbe});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "modeler-host: " + path + ":3: 'two' is not a frame count\n");
    EXPECT_FALSE(fileExists(dir_.file("probe.log"))) << "no frame may run";
}

TEST_F(HostCli, StopsAtAnUnknownControlBeforeTheFirstFrame)
{
    const HostRun run = host({"--headless", "--session", "-", kProbe}, "edit 1\nset \"start(X)\" 1\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "modeler-host: <stdin>:2: the plug-in registered no control \"start(X)\" (its sliders: "
                       "\"alpha\", \"beta gamma\")\n");
    EXPECT_FALSE(fileExists(dir_.file("probe.log")));
}

TEST_F(HostCli, HandsThePluginItsControlsTheClockAndItsModelId)
{
    const HostRun run = host({"--headless", "--session",
                              session("set alpha 3.5\nset \"beta gamma\" -0.5\nedit 1\nclick go\nplay 2\n"
                                      "rewind\nplay 1\npause\nedit 1\n"),
                              kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "nothing to complain about";
    const std::vector<std::string> expected = {
        "frame id=1 assigned=1 time=0.000000 alpha=3.5 beta=-0.5 go=0",
        "frame id=1 assigned=1 time=0.000000 alpha=3.5 beta=-0.5 go=1",
        "frame id=1 assigned=1 time=0.000000 alpha=3.5 beta=-0.5 go=0",
        "frame id=1 assigned=1 time=0.016667 alpha=3.5 beta=-0.5 go=0",
        "frame id=1 assigned=1 time=0.033333 alpha=3.5 beta=-0.5 go=0",
        "frame id=1 assigned=1 time=0.016667 alpha=3.5 beta=-0.5 go=0",
        "frame id=1 assigned=1 time=0.016667 alpha=3.5 beta=-0.5 go=0",
    };
    EXPECT_EQ(lines(readTextFile(dir_.file("probe.log"))), expected);
}

TEST_F(HostCli, WithoutASessionOtherPluginsAreToldTheDemoIsNotForThem)
{
    const HostRun run = host({"--headless", kProbe});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("modeler-host: <demo>:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("give this one a session with --session FILE"), std::string::npos) << run.err;
}

TEST_F(HostCli, ListsTheRegisteredControls)
{
    const HostRun run = host({"--headless", "--list-controls", "--session", session("edit 1\n"), kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "model \"probe\": 2 sliders, 1 buttons\n"
              "slider 3 \"alpha\" 0..10 step 0.5 initial 2\n"
              "slider 8 \"beta gamma\" -1..1 step 0.01 initial 0\n"
              "button 4 \"go\"\n");
}

TEST_F(HostCli, TracesEveryDrawingCallFrameByFrame)
{
    const HostRun run = host({"--headless", "--trace", "t.csv", "--session",
                              session("set alpha 4\nset 8 0.25\nedit 1\npress go\nplay 1\n"), kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote t.csv (2 frames)"), std::string::npos) << run.out;
    const std::vector<std::string> expected = {
        "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z",
        "0,0.000000,editing,0,box,0.5,0.25,1,0,0,0",
        "0,0.000000,editing,1,diffuse_color,1,1,1,4,0.25,-20",
        "0,0.000000,editing,2,cylinder,0.05,0.2,0.2,4,0.25,-20",
        "0,0.000000,editing,3,diffuse_color,0,0,0,4,0.25,-20",
        "0,0.000000,editing,4,sphere,0.08,,,4,0.25,-20",
        "0,0.000000,editing,5,diffuse_color,1,1,1,5,0.25,-20",
        "0,0.000000,editing,6,cylinder,0.05,0.2,0.2,5,0.25,-20",
        "0,0.000000,editing,7,diffuse_color,0,0,0,5,0.25,-20",
        "0,0.000000,editing,8,sphere,0.08,,,5,0.25,-20",
        "1,0.016667,playing,,,,,,,,",  // go held: the probe drew nothing
    };
    EXPECT_EQ(lines(readTextFile(dir_.file("t.csv"))), expected);
}

TEST_F(HostCli, WritesPicturesThatShowThePluginsDrawing)
{
    const HostRun run = host({"--headless", "--size", "64x48", "--gif", "a.gif", "--gif-every", "3", "--sheet",
                              "s.png", "--sheet-count", "4", "--frames-dir", "frames", "--screenshot", "last.png",
                              "--session", session("set alpha 8\nset \"beta gamma\" 1\nedit 9\npress go\nedit 1\n"),
                              kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote a.gif (4 frames)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("wrote s.png (4 frames)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("wrote frames/frame-*.png (10 frames)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("wrote last.png"), std::string::npos) << run.out;

    // The probe clears to (alpha / 10, (beta + 1) / 2, go).
    Image picture;
    std::string error;
    ASSERT_TRUE(readPng(dir_.file("frames/frame-00000.png"), &picture, &error)) << error;
    EXPECT_EQ(picture.width, 64);
    EXPECT_NEAR(picture.pixel(1, 1)[0], 204, 2);
    EXPECT_NEAR(picture.pixel(1, 1)[1], 255, 2);
    EXPECT_NEAR(picture.pixel(1, 1)[2], 0, 2);
    ASSERT_TRUE(readPng(dir_.file("last.png"), &picture, &error)) << error;
    EXPECT_NEAR(picture.pixel(1, 1)[2], 255, 2) << "the button was held in the last frame";
    EXPECT_TRUE(fileExists(dir_.file("frames/frame-00009.png")));
    EXPECT_FALSE(fileExists(dir_.file("frames/frame-00010.png")));
}

TEST_F(HostCli, HeadlessIsTheDefaultWithoutADisplay)
{
    const HostRun run = host({"--screenshot", "x.png", "--session", session("edit 1\n"), kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fileExists(dir_.file("x.png")));
}

TEST_F(HostCli, RunsThePluginInItsWorkdirAndKeepsOutputPathsFromTheStart)
{
    ScopedTempDir work{ScopedTempDir::Enter::No};
    const HostRun run = host({"--headless", "--workdir", work.path(), "--trace", "t.csv", "--session",
                              session("file temp.txt \"1 2 3\"\nedit 1\n"), kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readTextFile(work.file("temp.txt")), "1 2 3\n");
    EXPECT_FALSE(fileExists(dir_.file("temp.txt")));
    EXPECT_TRUE(fileExists(dir_.file("t.csv")));
}

TEST_F(HostCli, ASessionCannotWriteOutsideTheWorkFolder)
{
    ScopedTempDir work{ScopedTempDir::Enter::No};
    const HostRun run = host({"--headless", "--workdir", work.path(), "--session",
                              session("file temp.txt \"1 2 3\"\nfile ../escaped.txt \"x\"\nedit 1\n"), kProbe});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(":2: '../escaped.txt' is not a plain file name in the work folder"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fileExists(dir_.file("escaped.txt")));
    EXPECT_FALSE(fileExists(work.file("temp.txt"))) << "a rejected session writes no file";
    EXPECT_FALSE(fileExists(dir_.file("probe.log"))) << "no frame may run";
}

TEST_F(HostCli, ReportsOutputsItCannotWrite)
{
    const HostRun run = host({"--headless", "--gif", "no/such/dir/a.gif", "--session", session("edit 1\n"), kProbe});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot create " + dir_.path() + "/no/such/dir/a.gif"), std::string::npos) << run.err;
}

TEST_F(HostCli, PrintsHelpAndTheDemo)
{
    HostRun run = host({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: modeler-host [options] [PLUGIN.so]", 0), 0u);
    run = host({"--print-demo"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("click save"), std::string::npos);
    run = host({"--bogus"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "modeler-host: unknown option '--bogus' (see --help)\n");
}

}  // namespace

// modeler-host run as a user runs it, with tiny test plug-ins.

#include <dirent.h>
#include <gif_lib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "boundary/host_boundary.h"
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
        call.args = {kHost};
        // A run that names its own drawing library gets no other.
        if (std::find(args.begin(), args.end(), "--modeler") == args.end()) {
            call.args.insert(call.args.end(), {"--modeler", kModeler});
        }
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

TEST_F(HostCli, ReportsAPluginThatCallsReservedCallbacksAndExits3)
{
    const HostRun run = host(
        {"--headless", "--session", session("edit 3\n"), kPlugins + "/libreserved_callback_plugin.so"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("plug-in called callback 4 of patchControl, which is reserved"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("plug-in called callback 9 of patchControl"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("broke the boundary: 5 calls"), std::string::npos)
        << "1 in init + the measuring repaint + 3 frames\n"
        << run.err;
}

TEST_F(HostCli, StopsAtABadSessionLineBeforeLoadingThePlugin)
{
    const std::string path = session("set alpha 1\nedit 2\nedit two\n");
    const HostRun run = host({"--headless", "--session", path, kProbe});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "modeler-host: " + path + ":3: \"two\" is not a frame count\n");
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
        // The repaint that measures the scene for the fitted view: before the
        // session's first commands, the panel as init left it.
        "frame id=1 assigned=1 time=0.000000 alpha=2 beta=0 go=0",
        "frame id=1 assigned=1 time=0.000000 alpha=3.5 beta=-0.5 go=0",
        "frame id=1 assigned=1 time=0.000000 alpha=3.5 beta=-0.5 go=1",
        "frame id=1 assigned=1 time=0.000000 alpha=3.5 beta=-0.5 go=0",
        "frame id=1 assigned=1 time=0.016667 alpha=3.5 beta=-0.5 go=0",
        "frame id=1 assigned=1 time=0.033333 alpha=3.5 beta=-0.5 go=0",
        "frame id=1 assigned=1 time=0.000000 alpha=3.5 beta=-0.5 go=0",  // rewound: time 0 is drawn again
        "frame id=1 assigned=1 time=0.000000 alpha=3.5 beta=-0.5 go=0",
    };
    EXPECT_EQ(lines(readTextFile(dir_.file("probe.log"))), expected);
}

// By default the view is fitted to what the plug-in draws, whatever it draws
// and wherever: the box plug-in's box at the origin, whole, centred and
// large; a plug-in that draws nothing gets the plain view and a clean run.
TEST_F(HostCli, TheDefaultViewFramesWhatAnyPluginDraws)
{
    for (const char* boxes : {"1", "0"}) {
        HostInvocation call;
        call.args = {kHost,
                     "--headless",
                     "--modeler",
                     kModeler,
                     "--size",
                     "320x240",
                     "--session",
                     session("edit 1\n"),
                     "--screenshot",
                     "shot.png",
                     kPlugins + "/libbox_plugin.so"};
        call.workdir = dir_.path();
        call.setEnv = {std::string("BOX_PLUGIN_BOXES=") + boxes};
        const HostRun run = runProcess(call);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        Image shot;
        std::string error;
        ASSERT_TRUE(readPng(dir_.file("shot.png"), &shot, &error)) << error;
        int left = shot.width, right = -1, top = shot.height, bottom = -1;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                if (shot.pixel(x, y)[0] > 200) {  // the box's white, its edges blended
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
        if (boxes[0] == '0') {
            EXPECT_EQ(right, -1) << "nothing drawn, nothing shows";
            continue;
        }
        ASSERT_GE(right, 0) << "a blank picture";
        EXPECT_NEAR((left + right) / 2.0, shot.width / 2.0, shot.width * 0.05);
        EXPECT_NEAR((top + bottom) / 2.0, shot.height / 2.0, shot.height * 0.08);
        EXPECT_TRUE(left > 0 && top > 0 && right < shot.width - 1 && bottom < shot.height - 1) << "cut off";
        EXPECT_GT(std::max((right - left + 1.0) / shot.width, (bottom - top + 1.0) / shot.height), 0.6)
            << "too small a share of the picture";
    }
}

// The measuring repaint runs only when a frame shows the fitted view: a run
// given a view of its own, by --camera or by a camera line before the first
// frame, draws exactly the session's frames.
TEST_F(HostCli, MeasuresTheSceneOnlyWhenAFrameShowsTheFittedView)
{
    const struct {
        std::vector<std::string> camera;
        const char* session;
        int frames;
        bool measured;
    } cases[] = {
        {{}, "edit 2\n", 2, true},
        {{"--camera", "fit"}, "edit 2\n", 2, true},
        {{"--camera", "10,20,30"}, "edit 2\n", 2, true},  // looks at the fitted view's target
        {{"--camera", "10,20,30,0,0,0"}, "edit 2\n", 2, false},
        {{}, "camera 10 20 30 0 0 -5\nedit 2\n", 2, false},
        {{"--camera", "10,20,30,0,0,0"}, "edit 1\ncamera fit\nedit 1\n", 2, true},
        {{"--camera", "10,20,30,0,0,0"}, "set alpha 5\ncamera 1 2 3\nedit 1\n", 1, true},
    };
    for (const auto& c : cases) {
        std::remove(dir_.file("probe.log").c_str());
        std::vector<std::string> args = {"--headless", "--session", session(std::string("set alpha 7\n") + c.session)};
        args.insert(args.end(), c.camera.begin(), c.camera.end());
        args.push_back(kProbe);
        const HostRun run = host(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> repaints = lines(readTextFile(dir_.file("probe.log")));
        ASSERT_EQ(static_cast<int>(repaints.size()), c.frames + (c.measured ? 1 : 0)) << c.session;
        // Measured with the panel as init left it (alpha 2), before the
        // session's first set.
        EXPECT_EQ(repaints[0].find("alpha=2 ") != std::string::npos, c.measured) << c.session << repaints[0];
    }
}

TEST_F(HostCli, OtherPluginsAreToldTheDemoIsNotForThem)
{
    const HostRun run = host({"--headless", "--demo", kProbe});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("modeler-host: <demo>:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; the demo session is written for the plug-in built with the host: give this one a "
                           "session with --session FILE"),
              std::string::npos)
        << run.err;
}

TEST_F(HostCli, ListsTheRegisteredControls)
{
    const HostRun run = host({"--headless", "--list-controls", "--session", session("edit 1\n"), kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "model \"probe\": 2 sliders, 1 buttons\n"
                       "slider 3 \"alpha\" 0..10 step 0.5 initial 2\n"
                       "slider 8 \"beta gamma\" -1..1 step 0.01 initial 0\n"
                       "button 4 \"go\"\n"
                       "boundary version: not declared (accepted)\n");
}

// The last line says whether the plug-in declares the boundary version it
// was built for; one that does not is accepted all the same.
TEST_F(HostCli, ListsTheDeclaredBoundaryVersionLast)
{
    const std::string version = std::to_string(JELLY_BOUNDARY_VERSION_MAJOR) + "." +
                                std::to_string(JELLY_BOUNDARY_VERSION_MINOR);
    const HostRun run = host({"--headless", "--list-controls", kPlugins + "/libstate_leaving_plugin.so"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "model \"leaving\": 0 sliders, 0 buttons\nboundary version: " + version + " (declared)\n");
}

TEST_F(HostCli, CountsOneFrameAsOne)
{
    const HostRun run = host({"--headless", "--trace", "t.csv", "--session", session("edit 1\n"), kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote t.csv (1 frame)\n"), std::string::npos) << run.out;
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
    const HostRun run = host({"--headless", "--size", "64x48", "--gif", "a.gif", "--gif-every", "3", "--sheet", "s.png",
                              "--sheet-count", "4", "--frames-dir", "frames", "--screenshot", "last.png", "--session",
                              session("set alpha 8\nset \"beta gamma\" 1\nedit 9\npress go\nedit 1\n"), kProbe});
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
    EXPECT_NE(run.err.find(":2: \"../escaped.txt\" is not a plain file name in the work folder"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fileExists(dir_.file("escaped.txt")));
    EXPECT_FALSE(fileExists(work.file("temp.txt"))) << "a rejected session writes no file";
    EXPECT_FALSE(fileExists(dir_.file("probe.log"))) << "no frame may run";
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
    EXPECT_EQ(run.err, "modeler-host: unknown option \"--bogus\" (see --help)\n");
}

// Every entry under `path`, by relative name: its kind, and a regular file's
// bytes, so that two snapshots differ if any file was made, removed or changed.
void snapshot(const std::string& path, const std::string& prefix, std::map<std::string, std::string>* out)
{
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string full = path + "/" + name;
        struct stat info {};
        lstat(full.c_str(), &info);
        if (S_ISDIR(info.st_mode)) {
            (*out)[prefix + name] = "folder";
            snapshot(full, prefix + name + "/", out);
        } else if (S_ISREG(info.st_mode)) {
            (*out)[prefix + name] = "file:" + readTextFile(full);
        } else {
            (*out)[prefix + name] = S_ISLNK(info.st_mode) ? "link" : "other";
        }
    }
    closedir(dir);
}

std::map<std::string, std::string> snapshot(const std::string& path)
{
    std::map<std::string, std::string> files;
    snapshot(path, "", &files);
    return files;
}

// Runs the host refuses before any frame, each in a folder holding a
// waypoint file, a folder, an old frame file, a FIFO, a link to the session,
// two links to one missing file and a copy of the probe plug-in. Each must exit with its status and message, draw no
// frame, and leave every file as it was: none made, none changed, none removed. In args and message, "{dir}" stands for
// the test's folder and "{plugins}" for the test plug-ins' folder, as messages name them.
struct Refusal {
    const char* why;
    std::vector<std::string> args;  // after --headless --modeler; the probe unless a plug-in is given
    const char* session;            // the text of s.session, passed with --session when not null
    int status;
    const char* message;       // part of stderr; all of it when it ends in a line end
    std::size_t errLines = 1;  // lines on stderr
};

std::string expandFolders(std::string text, const std::string& dir)
{
    for (const auto& [name, path] : {std::pair<std::string, std::string>{"{dir}", dir}, {"{plugins}", kPlugins}}) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + path.size())) {
            text.replace(at, name.size(), path);
        }
    }
    return text;
}

// Sessions too long to write out in the table.
const std::string kLongFileName = "file " + std::string(300, 'n') + " \"x\"\nedit 1\n";
const std::string kHugeLabel = "set \"" + std::string(100000, 'g') + "\" 1\nedit 1\n";
const std::string kHugeLabelMessage = "no control \"" + std::string(80, 'g') + "... (100000 bytes)\" (its sliders: ";

class HostRefusal : public HostCli, public ::testing::WithParamInterface<Refusal> {};

TEST_P(HostRefusal, ExitsBeforeAnyFrameAndChangesNoFile)
{
    const Refusal& c = GetParam();
    writeTextFile(dir_.file("temp.txt"), "-3 -0.9 -22\n");
    ASSERT_EQ(mkdir(dir_.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir_.file("frames").c_str(), 0700), 0);
    writeTextFile(dir_.file("frames/frame-00000.png"), "an earlier run's");
    ASSERT_EQ(mkfifo(dir_.file("fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(symlink("s.session", dir_.file("link").c_str()), 0);
    ASSERT_EQ(symlink("missing.txt", dir_.file("dangling").c_str()), 0);
    ASSERT_EQ(symlink("folder/../missing.txt", dir_.file("dangling2").c_str()), 0);
    ASSERT_EQ(std::system(("cp " + kProbe + " " + dir_.file("plugin.so")).c_str()), 0);
    std::vector<std::string> args = {"--headless"};
    if (c.session != nullptr) {
        args.push_back("--session");
        args.push_back(session(c.session));
    } else {
        writeTextFile(dir_.file("s.session"), "edit 1\n");
    }
    bool pluginGiven = false;
    for (const std::string& arg : c.args) {
        args.push_back(expandFolders(arg, dir_.path()));
        pluginGiven = pluginGiven || arg.find(".so") != std::string::npos;
    }
    if (!pluginGiven) {
        args.push_back(kProbe);
    }
    const std::map<std::string, std::string> before = snapshot(dir_.path());

    const HostRun run = host(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string message = expandFolders(c.message, dir_.path());
    if (message.back() == '\n') {
        EXPECT_EQ(run.err, message);
    } else {
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    EXPECT_EQ(lines(run.err).size(), c.errLines) << run.err;
    EXPECT_FALSE(fileExists(dir_.file("probe.log"))) << "no frame may run";
    EXPECT_EQ(snapshot(dir_.path()), before) << "a refused run changes no file";
}

INSTANTIATE_TEST_SUITE_P(
    BeforeAnything, HostRefusal,
    ::testing::Values(
        // A plug-in or drawing library that cannot be loaded, named in one line.
        Refusal{"MissingPlugin",
                {"--list-controls", "{dir}/libnot_there.so"},
                nullptr,
                2,
                "modeler-host: plug-in {dir}/libnot_there.so: no such file\n"},
        Refusal{"PluginWithoutAnEntryPoint",
                {"--list-controls", "{plugins}/libmissing_entry_plugin.so"},
                nullptr,
                2,
                "modeler-host: plug-in {plugins}/libmissing_entry_plugin.so: missing entry point \"redraw_driver\"\n"},
        Refusal{"MissingDrawingLibrary",
                {"--list-controls", "--modeler", "{dir}/libmodeler.so", "{plugins}/libprobe_plugin.so"},
                nullptr,
                2,
                "modeler-host: drawing library {dir}/libmodeler.so: no such file\n"},
        // Nothing asked: headless without a session never falls back on the demo.
        Refusal{"NoSession", {}, nullptr, 2, "nothing to run: give --session FILE, --demo or --list-controls", 2},
        // Rejected by the panel after init, which needed the session's files:
        // they are put back as they were, and a new one is taken away again.
        Refusal{"UnknownControl",
                {},
                "file temp.txt \"9 9 9\"\nfile new.txt\nset gamma 1\nedit 1\n",
                2,
                "s.session:3: the plug-in registered no control \"gamma\""},
        Refusal{"OutOfRange",
                {},
                "file temp.txt\nset alpha 10.0000001\nedit 1\n",
                2,
                "s.session:2: 10.0000001 is outside the range of \"alpha\", 0 to 10"},
        Refusal{"EndlessPlay", {}, "play 1e300s\n", 2, "s.session:1: this asks for more than 10000000 frames"},
        Refusal{"OverflowingPlay", {}, "play 2e17s\n", 2, "s.session:1: this asks for more than 10000000 frames"},
        Refusal{"TinyStep",
                {"--step", "1e-9"},
                "file temp.txt\nplay 1s\n",
                2,
                "s.session:2: this asks for more than 10000000 frames at 1e-09 s per frame"},
        Refusal{"NoFrame",
                {"--gif", "a.gif", "--screenshot", "a.png"},
                "file temp.txt\nset alpha 1\n",
                2,
                "s.session: the session draws no frame"},
        Refusal{"SessionIsAFolder",
                {"--session", "folder", "--gif", "a.gif"},
                nullptr,
                2,
                "session folder: is a folder, not a session file"},
        Refusal{"EndlessSession", {"--session", "/dev/zero"}, nullptr, 2, "session /dev/zero: larger than 16 MiB"},
        // Every output path is checked before the first frame.
        Refusal{"SheetFolderMissing",
                {"--gif", "a.gif", "--sheet", "no/such/s.png"},
                "edit 3\n",
                2,
                "--sheet no/such/s.png: no folder no/such to write it in"},
        Refusal{"ScreenshotIsAFolder",
                {"--trace", "t.csv", "--screenshot", "folder"},
                "edit 3\n",
                2,
                "--screenshot folder: is a folder, not a file"},
        Refusal{"FramesDirIsAFile",
                {"--frames-dir", "s.session/x"},
                "edit 3\n",
                2,
                "--frames-dir s.session/x: no folder s.session to write it in"},
        Refusal{"FramesDirHoldsFrames",
                {"--frames-dir", "frames"},
                "edit 3\n",
                2,
                "--frames-dir frames holds frame files already (frame-00000.png, ...)"},
        // No output may replace what the run reads or keeps, however spelled;
        // the probe holds its "temp.txt" open from its init on.
        Refusal{"TraceOverTheWaypoints",
                {"--trace", "./folder/../temp.txt"},
                "edit 3\n",
                2,
                "--trace ./folder/../temp.txt: the plug-in holds that file open"},
        Refusal{"GifOverTheSession", {"--gif", "link"}, "edit 3\n", 2, "--gif link: that is the session"},
        Refusal{"TraceOverAFileTheSessionWrites",
                {"--trace", "notes.txt"},
                "file notes.txt \"x\"\nedit 1\n",
                2,
                "--trace notes.txt: that is the work folder's notes.txt"},
        Refusal{"OneFileForTwoOutputs",
                {"--gif", "same", "--trace", "folder/../same"},
                "edit 3\n",
                2,
                "--trace folder/../same: the same file as --gif same"},
        Refusal{"OutputOverThePlugin", {"--gif", "plugin.so", "./plugin.so"}, "edit 3\n", 2, ": that is the plug-in"},
        // A link is followed to where the file would be made, dangling or not.
        Refusal{"GifThroughALinkToAFileTheSessionWrites",
                {"--gif", "dangling"},
                "file missing.txt \"x\"\nedit 1\n",
                2,
                "--gif dangling: that is the work folder's missing.txt"},
        Refusal{"TwoLinksToOneMissingFile",
                {"--gif", "dangling", "--trace", "dangling2"},
                "edit 1\n",
                2,
                "--trace dangling2: the same file as --gif dangling"},
        // The frames take every frame-NNNNN.png of their folder.
        Refusal{"GifNamedLikeAFrame",
                {"--frames-dir", "frames", "--overwrite-frames", "--gif", "frames/frame-00002.png"},
                "edit 3\n",
                2,
                "--gif frames/frame-00002.png: a name --frames-dir frames writes"},
        Refusal{"SheetOverAnOldFrame",
                {"--frames-dir", "folder/../frames", "--overwrite-frames", "--sheet", "frames/frame-00000.png"},
                "edit 3\n",
                2,
                "--sheet frames/frame-00000.png: a name --frames-dir folder/../frames writes"},
        Refusal{"FramesOverAFileTheSessionWrites",
                {"--frames-dir", "."},
                "file frame-00001.png \"x\"\nedit 3\n",
                2,
                "--frames-dir .: it would write over the work folder's frame-00001.png"},
        // A file line is held to what the outputs are: never the plug-in, the
        // drawing library or the session itself.
        Refusal{
            "FileLineOverThePlugin",
            {"./plugin.so"},
            "# x\nfile plugin.so \"x\"\nedit 1\n",
            2,
            "modeler-host: {dir}/s.session:2: file plugin.so: that is the plug-in; the session would overwrite it\n"},
        Refusal{"FileLineOverTheSession",
                {},
                "file link \"x\"\nedit 1\n",
                2,
                "modeler-host: {dir}/s.session:1: file link: that is the session; the session would overwrite it\n"},
        Refusal{"FileNameTooLong", {}, kLongFileName.c_str(), 2, "s.session:1: a file name of 300 bytes (\"nnnnnnnnnn"},
        // No file is made through a dangling link, for a session's file or
        // an output: it would be made where no check has looked.
        Refusal{"FileThroughADanglingLinkThenRejected",
                {},
                "file dangling \"x\"\nset gamma 1\nedit 1\n",
                2,
                "s.session:1: file dangling: a symbolic link to {dir}/missing.txt, where no file is; the host does "
                "not write through a dangling link"},
        // The host's own names beside a file are its own.
        Refusal{"FileNamedLikeTheHostsOwn",
                {},
                "file .modeler-host-kept.temp2.txt \"x\"\nedit 1\n",
                2,
                "s.session:1: file .modeler-host-kept.temp2.txt: names beginning .modeler-host- are the host's own"},
        Refusal{
            "GifThroughADanglingLink",
            {"--gif", "dangling"},
            "edit 1\n",
            2,
            "modeler-host: --gif dangling: a symbolic link to missing.txt, where no file is; the host does not write "
            "through a dangling link\n"},
        // Someone's long text is cut short in a message.
        Refusal{"HugeUnknownLabel", {}, kHugeLabel.c_str(), 2, kHugeLabelMessage.c_str()},
        // Combinations that would explode.
        Refusal{"HugeSheet",
                {"--size", "8192x8192", "--sheet", "s.png", "--sheet-count", "400", "--sheet-columns", "40"},
                "edit 400\n",
                2,
                "--sheet: 400 frames of 4096x4096 make a sheet of"},
        Refusal{"GifDelayOverflow",
                {"--step", "10", "--gif-every", "1000", "--gif", "a.gif"},
                "edit 3000\n",
                2,
                "longer than a GIF frame can show (655.35 s)"},
        // Files the host writes for the plug-in are regular files only: a FIFO
        // is refused at once, never waited on.
        Refusal{"SessionFileIsAFifo",
                {},
                "file temp.txt \"1 2 3\"\nfile fifo.txt \"x\"\nedit 1\n",
                1,
                "cannot write {dir}/fifo.txt: it is a FIFO, not a regular file"},
        Refusal{"EmptyValue", {"--gif="}, "edit 1\n", 2, "option --gif needs a value; got an empty one"},
        Refusal{"OptionTwice", {"--gif", "a.gif", "--gif", "b.gif"}, "edit 1\n", 2, "option --gif is given twice"},
        Refusal{"DataEntryPoint",
                {kPlugins + "/libdata_entry_plugin.so"},
                "edit 1\n",
                2,
                "entry point \"init\" is not a function (a data symbol)"},
        // Found held open only after init, which needed the session's files:
        // they are taken away again, and nothing is drawn or opened.
        Refusal{"GifOverAFileThePluginHolds",
                {"--trace", "t.csv", "--gif", "temp.txt"},
                "file new.txt \"x\"\nfile empty.txt\nedit 1\n",
                2,
                "--gif temp.txt: the plug-in holds that file open"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.why); });

TEST_F(HostCli, ListControlsAloneInitialisesListsAndDoesNothingElse)
{
    writeTextFile(dir_.file("temp.txt"), "-3 -0.9 -22\n");
    const std::map<std::string, std::string> before = snapshot(dir_.path());
    const HostRun run = host({"--headless", "--list-controls", kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("model \"probe\": 2 sliders, 1 buttons\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fileExists(dir_.file("probe.log"))) << "no frame is drawn";
    EXPECT_EQ(snapshot(dir_.path()), before);
}

// What the host protects is what the run reads, writes or holds open, never a
// name of its own: with no "temp.txt" for the probe to hold, one is an output
// like any other.
TEST_F(HostCli, AFileNobodyHoldsIsAnOutputLikeAnyOther)
{
    const HostRun run = host({"--headless", "--trace", "temp.txt", "--session", session("edit 1\n"), kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote temp.txt (1 frame)"), std::string::npos) << run.out;
    EXPECT_EQ(readTextFile(dir_.file("temp.txt")).rfind("frame,time,mode,", 0), 0u);
}

// A host installed without its data folder says so, for --print-demo and
// --demo alike, in one line and before anything is loaded or written.
TEST_F(HostCli, TheDemoWithItsDataFileMissingIsRefusedClearly)
{
    ASSERT_EQ(mkdir(dir_.file("bin").c_str(), 0700), 0);
    const std::string copy = dir_.file("bin/modeler-host");
    ASSERT_EQ(std::system(("cp " + kHost + " " + copy).c_str()), 0);
    const std::vector<std::vector<std::string>> calls = {
        {"--print-demo"}, {"--headless", "--demo", "--trace", "t.csv", "--workdir", dir_.path(), kProbe}};
    for (const std::vector<std::string>& args : calls) {
        HostInvocation call;
        call.args = {copy, "--modeler", kModeler};
        call.args.insert(call.args.end(), args.begin(), args.end());
        call.workdir = dir_.path();
        call.setEnv = {"PROBE_LOG=" + dir_.file("probe.log")};
        const HostRun run = runProcess(call);
        EXPECT_EQ(run.status, 2) << args[0] << ": " << run.err;
        EXPECT_EQ(run.err.rfind("modeler-host: the demo session " + dir_.file("bin/../"), 0), 0u) << run.err;
        EXPECT_NE(run.err.find("demo.session is missing; it is installed with the host"), std::string::npos) << run.err;
        EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.out, "") << args[0];
    }
    EXPECT_FALSE(fileExists(dir_.file("probe.log"))) << "no plug-in may run";
    EXPECT_FALSE(fileExists(dir_.file("t.csv")));
}

TEST_F(HostCli, PrintsTheVersion)
{
    const HostRun run = host({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("modeler-host ") + MODELER_HOST_VERSION + "\n");
}

// A plug-in or drawing library named without a slash is the file of that
// name in the current folder, not a name for the loader to search.
TEST_F(HostCli, LoadsExactlyTheFileNamedEvenWithoutASlash)
{
    ASSERT_EQ(std::system(("cp " + kProbe + " " + dir_.file("myplugin.so") + " && cp " + kModeler + " " +
                           dir_.file("mymodeler.so"))
                              .c_str()),
              0);
    HostInvocation call;
    call.args = {kHost, "--headless", "--modeler", "mymodeler.so", "--list-controls", "myplugin.so"};
    call.workdir = dir_.path();
    const HostRun run = runProcess(call);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("model \"probe\"", 0), 0u) << run.out;
}

TEST_F(HostCli, TraceDashIsStandardOutput)
{
    const HostRun run = host({"--headless", "--trace", "-", "--session", session("edit 2\n"), kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 19u) << run.out;
    EXPECT_EQ(rows.front(), "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z");
    EXPECT_EQ(rows.back().rfind("1,0.000000,editing,8,sphere,", 0), 0u) << rows.back();
    EXPECT_NE(run.err.find("wrote the trace to stdout (2 frames)"), std::string::npos) << run.err;
    EXPECT_FALSE(fileExists(dir_.file("-")));
}

TEST_F(HostCli, OverwritesFrameFilesOnlyWhenToldAndOnlyItsOwn)
{
    ASSERT_EQ(mkdir(dir_.file("frames").c_str(), 0700), 0);
    writeTextFile(dir_.file("frames/frame-00000.png"), "old");
    writeTextFile(dir_.file("frames/frame-00099.png"), "a longer earlier run's");
    writeTextFile(dir_.file("frames/notes.txt"), "mine");
    const HostRun run = host({"--headless", "--size", "32x32", "--frames-dir", "frames", "--overwrite-frames",
                              "--session", session("edit 2\n"), kProbe});
    ASSERT_EQ(run.status, 0) << run.err;
    Image picture;
    std::string error;
    EXPECT_TRUE(readPng(dir_.file("frames/frame-00000.png"), &picture, &error)) << error;
    EXPECT_TRUE(fileExists(dir_.file("frames/frame-00001.png")));
    EXPECT_FALSE(fileExists(dir_.file("frames/frame-00099.png")));
    EXPECT_EQ(readTextFile(dir_.file("frames/notes.txt")), "mine");
}

// The frames a GIF file holds and whether it ends with its trailer; -1 when
// giflib cannot read it.
int gifFrames(const std::string& path, bool* trailer)
{
    const std::string bytes = readTextFile(path);
    *trailer = !bytes.empty() && bytes.back() == 0x3B;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        return -1;
    }
    const int frames = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
    DGifCloseFile(gif, &code);
    return frames;
}

// Stopped mid-run, the host finishes the frame being drawn, closes the GIF
// with its trailer and the trace on a whole line, and says so in its status.
TEST_F(HostCli, SigintOrSigtermEndsTheRunWithWholeOutputs)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        std::remove(dir_.file("probe.log").c_str());
        HostInvocation call;
        call.args = {kHost,   "--headless", "--modeler", kModeler, "--size",    "32x32",
                     "--gif", "a.gif",      "--trace",   "t.csv",  "--session", session("edit 10000000\n"),
                     kProbe};
        call.workdir = dir_.path();
        call.setEnv = {"PROBE_LOG=" + dir_.file("probe.log")};
        RunningHost running(call);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (lines(readTextFile(dir_.file("probe.log"))).size() < 5 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(kill(running.pid(), signal), 0);
        const HostRun run = running.wait();
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_NE(run.err.find("stopped by " + name + " after "), std::string::npos) << run.err;

        const std::vector<std::string> rows = lines(readTextFile(dir_.file("t.csv")));
        ASSERT_GE(rows.size(), 2u);
        const std::string text = readTextFile(dir_.file("t.csv"));
        EXPECT_EQ(text.back(), '\n') << "the trace ends on a whole line";
        const int lastFrame = std::stoi(rows.back().substr(0, rows.back().find(',')));
        const int drawn = lastFrame + 1;
        EXPECT_EQ(static_cast<int>(rows.size()), 1 + 9 * drawn) << "every frame's nine rows, whole";
        EXPECT_NE(run.out.find("wrote t.csv (" + std::to_string(drawn) + " frames)"), std::string::npos) << run.out;
        bool trailer = false;
        EXPECT_EQ(gifFrames(dir_.file("a.gif"), &trailer), (drawn + 1) / 2) << "every second frame drawn";
        EXPECT_TRUE(trailer);
    }
}

// A crash in the plug-in still ends the host by its signal, after one line
// naming the entry point that was running.
TEST_F(HostCli, ACrashInAnEntryPointIsNamedThenTakesItsCourse)
{
    const struct {
        const char* entryPoint;
        const char* signal;
        int number;
    } cases[] = {{"init", "SEGV", SIGSEGV},
                 {"redraw_driver", "SEGV", SIGSEGV},
                 {"patchControl", "FPE", SIGFPE},
                 {"getExportModelName", "SEGV", SIGSEGV}};
    for (const auto& c : cases) {
        HostInvocation call;
        call.args = {kHost,
                     "--headless",
                     "--modeler",
                     kModeler,
                     "--session",
                     session("edit 2\n"),
                     kPlugins + "/libcrash_plugin.so"};
        call.workdir = dir_.path();
        call.setEnv = {std::string("CRASH_IN=") + c.entryPoint, std::string("CRASH_SIGNAL=") + c.signal};
        const HostRun run = runProcess(call);
        EXPECT_EQ(run.signal, c.number) << c.entryPoint << ": " << run.err;
        EXPECT_NE(run.err.find(std::string("modeler-host: the plug-in crashed in its entry point ") + c.entryPoint +
                               ": SIG" + c.signal),
                  std::string::npos)
            << run.err;
    }
}

}  // namespace

// A headless run's frames that no output takes a picture of are drawn
// unseen, in real headless runs: which frames are drawn in full, as the
// probe plug-in's samples show them, for each kind of run; and with the real
// plug-in, every output of a run that draws frames unseen byte for byte the
// output of the same run drawing every frame (--stats draws them all).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kSpring = SPRING_PLUGIN;
const std::string kProbe = std::string(TEST_PLUGIN_DIR) + "/libprobe_plugin.so";

HostRun hostRun(const std::string& folder, const std::string& plugin, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {})
{
    HostInvocation call;
    call.args = {kHost, "--headless", "--no-progress", "--modeler", kModeler, "--size", "96x72", "--samples", "1"};
    call.args.insert(call.args.end(), args.begin(), args.end());
    call.args.push_back(plugin);
    call.workdir = folder;
    call.setEnv = env;
    return runProcess(call);
}

// The frames whose primitives drew, by the probe's log: a line a repaint,
// the first the fitted view's measuring one.
std::set<int> framesDrawn(const std::string& log, int frames)
{
    std::vector<std::string> repaints;
    for (const std::string& line : lines(log)) {
        if (line.rfind("state ", 0) == 0) {
            repaints.push_back(line);
        }
    }
    EXPECT_EQ(repaints.size(), static_cast<std::size_t>(frames + 1)) << "a measuring repaint and the frames";
    std::set<int> drawn;
    for (std::size_t i = 1; i < repaints.size(); ++i) {
        const std::size_t samples = repaints[i].find(" samples=");
        if (samples != std::string::npos && std::stoll(repaints[i].substr(samples + 9)) > 0) {
            drawn.insert(static_cast<int>(i - 1));
        }
    }
    return drawn;
}

std::set<int> everyFrame(int frames)
{
    std::set<int> all;
    for (int i = 0; i < frames; ++i) {
        all.insert(i);
    }
    return all;
}

// Which of a 12-frame session's frames are drawn in full: those an output
// takes the picture of; every one when the run takes no picture, times the
// plug-in (--stats) or keeps the last frame's picture (a screenshot without
// --frames: the last frame is known only at the end).
TEST(UnseenFrames, OnlyTheFramesAnOutputTakesAPictureOfAreDrawn)
{
    constexpr int kFrames = 12;
    const struct {
        const char* name;
        std::vector<std::string> outputs;
        std::set<int> drawn;
    } cases[] = {
        {"a GIF every 4th frame", {"--gif", "g.gif", "--gif-every", "4"}, {0, 4, 8}},
        {"--frames 5-7 into frame files and a trace",
         {"--frames", "5-7", "--frames-dir", "f", "--trace", "t.csv"},
         {5, 6, 7}},
        {"--frames 9 into a screenshot", {"--frames", "9", "--screenshot", "s.png"}, {9}},
        {"a video of --frames 2-3", {"--frames", "2-3", "--video", "v.mkv"}, {2, 3}},
        {"no output", {}, everyFrame(kFrames)},
        {"a trace and a recording", {"--trace", "t.csv", "--record", "r.session"}, everyFrame(kFrames)},
        {"a GIF every 4th frame, --stats", {"--gif", "g.gif", "--gif-every", "4", "--stats"}, everyFrame(kFrames)},
        {"a GIF every 4th frame and a screenshot",
         {"--gif", "g.gif", "--gif-every", "4", "--screenshot", "s.png"},
         everyFrame(kFrames)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir(ScopedTempDir::Enter::No);
        writeTextFile(dir.file("s.session"), "play 12\n");
        std::vector<std::string> args = {"--session", "s.session"};
        args.insert(args.end(), c.outputs.begin(), c.outputs.end());
        const HostRun run = hostRun(dir.path(), kProbe, args, {"PROBE_GL_LOG=" + dir.file("gl.log")});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(framesDrawn(readTextFile(dir.file("gl.log")), kFrames), c.drawn);
    }
}

// Every file under `folder`, by its path there, with its bytes.
std::vector<std::pair<std::string, std::string>> filesUnder(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.emplace_back(std::filesystem::relative(entry.path(), folder).string(),
                               readTextFile(entry.path().string()));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Two waypoints saved over six paused frames, 40 played, then a seek back to
// frame 30 (drawn as frame 46) and 3 more: a run whose frames all differ,
// with the plug-in's own file and a hidden replay.
const char kSession[] = "file temp.txt\nset \"start(X)\" -3\nset \"start(Z)\" -1.5\nedit 2\nclick save\n"
                        "set \"start(X)\" 1\nclick save\ncaption \"hop\"\nplay 40\nseek 30\nplay 3\n";

// Each output kind, with and without --frames and --gif-every, written by a
// run that draws the frames nobody takes a picture of unseen, is byte for
// byte the same run's drawing every frame.
TEST(UnseenFrames, EveryOutputIsTheOutputOfTheRunDrawingEveryFrame)
{
    const std::vector<std::vector<std::string>> runs = {
        {"--frames", "20-40", "--trace", "t.csv", "--frames-dir", "f", "--gif", "g.gif", "--gif-every", "4", "--sheet",
         "s.png", "--record", "r.session", "--screenshot", "shot.png"},
        {"--gif", "g.gif", "--gif-every", "3", "--sheet", "s.png", "--sheet-count", "4", "--video", "v.mkv", "--trace",
         "t.csv"},
        {"--frames", "44-47", "--frames-dir", "f", "--video", "v.mp4", "--screenshot", "shot.png"},
        {"--sheet", "s.png", "--sheet-count", "3", "--video", "v.webm", "--frames", "30-46"},
    };
    for (const std::vector<std::string>& outputs : runs) {
        std::string named;
        for (const std::string& word : outputs) {
            named += " " + word;
        }
        SCOPED_TRACE(named);
        std::vector<std::pair<std::string, std::string>> made[2];
        for (int drawnAll = 0; drawnAll < 2; ++drawnAll) {
            ScopedTempDir dir(ScopedTempDir::Enter::No);
            writeTextFile(dir.file("s.session"), kSession);
            std::vector<std::string> args = {"--session", "s.session"};
            args.insert(args.end(), outputs.begin(), outputs.end());
            if (drawnAll != 0) {
                args.push_back("--stats");
            }
            const HostRun run = hostRun(dir.path(), kSpring, args);
            ASSERT_EQ(run.status, 0) << run.err;
            made[drawnAll] = filesUnder(dir.path());
        }
        ASSERT_EQ(made[0].size(), made[1].size());
        EXPECT_GT(made[0].size(), 3u) << "the session, the plug-in's file and the outputs";
        for (std::size_t i = 0; i < made[0].size(); ++i) {
            EXPECT_EQ(made[0][i].first, made[1][i].first);
            EXPECT_TRUE(made[0][i].second == made[1][i].second) << made[0][i].first << " differs";
        }
    }
}

}  // namespace

// Options of a batch run that must hold what they say: the GIF's timing
// against the animation it shows, and a warning for each option that has
// no effect in the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/host/support/gif_reader.h"
#include "tests/host/support/host_process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kBoxPlugin = std::string(TEST_PLUGIN_DIR) + "/libbox_plugin.so";

HostRun boxRun(const ScopedTempDir& dir, const std::vector<std::string>& args)
{
    HostInvocation call;
    call.args = {kHost, "--headless", "--modeler", kModeler, "--size", "32x24", "--samples", "1"};
    call.args.insert(call.args.end(), args.begin(), args.end());
    call.args.push_back(kBoxPlugin);
    call.workdir = dir.path();
    return runProcess(call);
}

// stderr's lines that start with "modeler-host: warning: ", without it.
std::vector<std::string> warnings(const std::string& err)
{
    std::vector<std::string> found;
    const std::string mark = "modeler-host: warning: ";
    for (const std::string& line : lines(err)) {
        if (line.rfind(mark, 0) == 0) {
            found.push_back(line.substr(mark.size()));
        }
    }
    return found;
}

// Players show a delay under 2/100 s as 1/10 s: the GIF drops frames
// instead, and lasts as long as the animation within one of its frames.
TEST(BatchOptionsCli, TheGifLastsAsLongAsTheAnimationWithNoDelayUnderTwoHundredths)
{
    const struct {
        const char* step;
        const char* every;
        const char* play;
        double animationSeconds;  // the session's frames times the step
        const char* rate;         // the warning's rate shown; null: no warning
    } cases[] = {
        {"1/60", "1", "2s", 2.0, "it shows 40 a second"},
        {"0.001", "2", "1.5s", 1.5, "it shows 50 a second"},
        {"1/60", "2", "2s", 2.0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--step ") + c.step + " --gif-every " + c.every);
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeTextFile(dir.file("s.session"), std::string("play ") + c.play + "\n");
        const HostRun run = boxRun(dir, {"--no-progress", "--session", "s.session", "--step", c.step, "--gif-every",
                                         c.every, "--gif", "a.gif", "--camera", "0,15,10,0,0,0"});
        ASSERT_EQ(run.status, 0) << run.err;
        GifFrames gif;
        std::string error;
        ASSERT_TRUE(readGif(dir.file("a.gif"), &gif, &error)) << error;
        ASSERT_FALSE(gif.delaysCs.empty());
        int total = 0;
        for (int delay : gif.delaysCs) {
            EXPECT_GE(delay, 2);
            total += delay;
        }
        const int longest = *std::max_element(gif.delaysCs.begin(), gif.delaysCs.end());
        EXPECT_LE(std::abs(total - c.animationSeconds * 100), longest) << total << " cs";
        const std::vector<std::string> said = warnings(run.err);
        if (c.rate == nullptr) {
            EXPECT_TRUE(said.empty()) << run.err;
            EXPECT_EQ(gif.delaysCs.size(), 60u) << "every other frame of 120 kept";
        } else {
            ASSERT_EQ(said.size(), 1u) << run.err;
            EXPECT_NE(said[0].find("a GIF shows at most 50"), std::string::npos) << said[0];
            EXPECT_NE(said[0].find(c.rate), std::string::npos) << said[0];
        }
    }
}

// A session that sets its view before its first frame (the demo's does)
// overrides --camera, and says so; a camera line later in the session, or
// none, leaves --camera its first frames.
TEST(BatchOptionsCli, WarnsThatASessionsOpeningCameraLineReplacesTheCameraOption)
{
    const struct {
        const char* session;
        const char* warning;  // null: none
    } cases[] = {
        {"camera 10 20 30\nedit 1\n",
         "--camera has no effect: s.session:1's camera line sets the view before the first frame; remove that line to "
         "use --camera"},
        {"edit 1\ncamera 10 20 30\nedit 1\n", nullptr},
        {"edit 1\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeTextFile(dir.file("s.session"), c.session);
        const HostRun run = boxRun(dir, {"--no-progress", "--session", "s.session", "--camera", "0,15,10,0,0,0"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(warnings(run.err),
                  c.warning == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
            << run.err;
    }
}

// Each option that does nothing in the run gets one warning line, and the
// run still does what it was asked.
TEST(BatchOptionsCli, WarnsOfEachOptionWithoutEffectAndRunsOn)
{
    const struct {
        std::vector<std::string> args;
        const char* warning;
    } cases[] = {
        {{"--gif-every", "3"}, "--gif-every has no effect without --gif"},
        {{"--video-fps", "30"}, "--video-fps has no effect without --video"},
        {{"--sheet-count", "5"}, "--sheet-count has no effect without --sheet"},
        {{"--sheet-columns", "2"}, "--sheet-columns has no effect without --sheet"},
        {{"--overwrite-frames"}, "--overwrite-frames has no effect without --frames-dir"},
        {{"--close"}, "--close has no effect headless: it closes the window once the session is over"},
        {{"--watch"}, "--watch has no effect headless: it reloads the plug-in in a window"},
        {{"--frames", "1", "--trace", "t.csv"},
         "--frames has no effect without a picture output (--gif, --video, --sheet, --frames-dir or --screenshot)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeTextFile(dir.file("s.session"), "edit 3\n");
        std::vector<std::string> args = {"--no-progress", "--session", "s.session", "--screenshot", "shot.png"};
        if (c.args.front() == "--frames") {
            args = {"--no-progress", "--session", "s.session"};
        }
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = boxRun(dir, args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(warnings(run.err), std::vector<std::string>{c.warning}) << run.err;
        EXPECT_TRUE(fileExists(dir.file(c.args.front() == "--frames" ? "t.csv" : "shot.png")));
    }
    // Listing the controls headless draws nothing: the frame's options idle
    // (boxRun gives --size and --samples).
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    const HostRun listed = boxRun(dir, {"--list-controls", "--step", "0.5"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    const std::string why = " has no effect here: --list-controls without a session draws no frame";
    EXPECT_EQ(warnings(listed.err), (std::vector<std::string>{"--size" + why, "--samples" + why, "--step" + why}))
        << listed.err;
}

// With each option where it acts, nothing is warned of.
TEST(BatchOptionsCli, OptionsThatActAreNotWarnedOf)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    writeTextFile(dir.file("s.session"), "edit 4\n");
    const HostRun run = boxRun(dir, {"--no-progress",
                                     "--session",
                                     "s.session",
                                     "--gif",
                                     "a.gif",
                                     "--gif-every",
                                     "3",
                                     "--sheet",
                                     "s.png",
                                     "--sheet-count",
                                     "2",
                                     "--sheet-columns",
                                     "1",
                                     "--frames-dir",
                                     "d",
                                     "--overwrite-frames",
                                     "--frames",
                                     "1-3",
                                     "--step",
                                     "0.05"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(warnings(run.err).empty()) << run.err;
}

}  // namespace

// Wedges with the real plug-in, modeler-host run as a user would: what is
// refused before anything runs, each variation's outputs against a plain run
// of the same session with the same set lines, a failed variation among good
// ones, and a stop that ends them all.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/host/support/video_reading.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the host as a child process on a short session and judges it by exit status, printed text
// and the files left in a temporary folder. A fixture writes the session and builds the common
// command line; each test adds its wedge options, starts the process and reads the results back
// from that folder. Relative names in the options and in the checks meet there because the folder
// is also the child's working directory. Tests that need another session, environment or signal
// change the invocation or the folder before the process starts.
const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kSpring = SPRING_PLUGIN;

// Two editing frames and 30 playing ones.
const char kSession[] = "edit 2\nplay 0.5s\n";

// Each test gets a fresh folder with the session already in it, so output names can repeat between
// tests without clashing.
class WedgeCli : public ::testing::Test {
protected:
    WedgeCli() { writeTextFile(dir_.file("s.session"), kSession); }

    // The test's options go between the fixed ones and the plug-in path, which stays last. The
    // fixed part must keep its order: tests reach into it by position, index 1 being --headless
    // and index 10 the session's name.
    HostInvocation call(const std::vector<std::string>& args) const
    {
        HostInvocation invocation;
        invocation.args = {kHost,       "--headless", "--no-progress", "--modeler", kModeler, "--size", "64x48",
                           "--samples", "1",          "--session",     "s.session"};
        invocation.args.insert(invocation.args.end(), args.begin(), args.end());
        invocation.args.push_back(kSpring);
        invocation.workdir = dir_.path();
        return invocation;
    }

    HostRun run(const std::vector<std::string>& args) const { return runProcess(call(args)); }

    // Tests count on a missing file reading as empty text: the stop test polls traces that may not
    // exist yet, and takes an empty result to mean that a variation never started.
    std::string file(const std::string& name) const { return readTextFile(dir_.file(name)); }

    ScopedTempDir dir_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(WedgeCli, WhatCannotRunIsRefusedBeforeAnythingRuns)
{
    // `says` is a part of the expected standard error, not the whole of it, so the wording around
    // it may change freely.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // A range is FROM:TO:COUNT, both ends included, and several --wedge options multiply: 100
    // values of delay by 11 of cease make 1100 variations, over the limit of 1000. The last three
    // cases have no wedge and hold --set by itself to the same slider checks.
    const Case cases[] = {
        {{"--wedge", "no such=1,2", "--gif", "out/{wedge}.gif"}, "--set \"no such\": the plug-in has no slider"},
        {{"--wedge", "delay=1,99", "--gif", "out/{wedge}.gif"}, "--set \"delay\"=99: outside the slider's range 0..5"},
        {{"--wedge", "delay=1,2", "--gif", "out/a.gif"}, "--gif \"out/a.gif\" would be every variation's"},
        {{"--wedge", "delay=1,2", "--workdir", "w"}, "--workdir \"w\" would be every variation's"},
        {{"--wedge", "delay=0:5:100", "--wedge", "cease=0:1:11"}, "more than 1000 variations"},
        {{"--wedge", "delay=1,2,1"}, "the value 1 is given twice"},
        {{"--wedge", "delay=1", "--wedge", "delay=2"}, "names the slider \"delay\" twice"},
        {{"--wedge", "delay=1,2", "--set", "delay=3"}, "--set and --wedge both set the slider \"delay\""},
        {{"--wedge", "delay=1,2", "--window"}, "--window does not go with it"},
        {{"--wedge", "delay=1,2", "--trace", "-"}, "--trace - in a wedge"},
        {{"--wedge", "delay=1,2", "--wedge-sheet", "s.bmp"}, "a picture (.png) or an animation (.gif, .mp4"},
        {{"--wedge", "delay=1", "--wedge-list", "l.txt", "--wedge-slurm", "s.sh"}, "give one at a time"},
        {{"--wedge-sheet", "s.png"}, "--wedge-sheet needs --wedge"},
        {{"--jobs", "2"}, "--jobs needs --wedge"},
        {{"--gif", "{wedge}.gif"}, "{wedge} in --gif needs --wedge"},
        {{"--wedge-gather", "."}, "--wedge-gather DIR needs --wedge-sheet"},
        {{"--set", "no such=1"}, "--set \"no such\": the plug-in has no slider"},
        {{"--set", "delay=-1"}, "outside the slider's range 0..5"},
        {{"--set", "delay"}, "--set wants LABEL=VALUE"},
    };
    for (const Case& c : cases) {
        HostInvocation invocation = call(c.args);
        // The --window case must be refused for the wedge, not for being combined with --headless,
        // so the fixed option is taken out first.
        if (std::find(c.args.begin(), c.args.end(), "--window") != c.args.end()) {
            invocation.args.erase(invocation.args.begin() + 1);  // its --headless
        }
        const HostRun result = runProcess(invocation);
        EXPECT_EQ(result.status, 2) << c.says << "\n" << result.err;
        EXPECT_TRUE(contains(result.err, c.says)) << result.err;
        // All cases share one folder and nothing here creates "out", so its mere existence after
        // any case shows that a run got as far as writing.
        struct stat info {};
        EXPECT_NE(stat(dir_.file("out").c_str(), &info), 0) << c.says << ": something was written";
    }
}

// A variation is the plain run of the session with its set lines in front
// of the first line that draws a frame: the same GIF, trace and recording.
TEST_F(WedgeCli, EachVariationsOutputsAreThePlainRunsWithTheSameSetLines)
{
    mkdir(dir_.file("out").c_str(), 0755);
    // Two rotations by one cease value give two variations, named after their settings in the
    // order of the options: "rotation=0,cease=0.25" and "rotation=90,cease=0.25". {wedge} becomes
    // that name in every path.
    const HostRun wedge = run({"--wedge", "rotation=0,90", "--wedge", "cease=0.25", "--gif", "out/{wedge}.gif",
                               "--trace", "out/{wedge}.csv", "--record", "out/{wedge}.session", "--workdir",
                               "work/{wedge}", "--jobs", "2"});
    ASSERT_EQ(wedge.status, 0) << wedge.err;
    for (const char* rotation : {"0", "90"}) {
        const std::string name = std::string("rotation=") + rotation + ",cease=0.25";
        // The set lines follow the order of the --wedge options, since the recordings are compared
        // byte for byte as well.
        writeTextFile(dir_.file("plain.session"),
                      std::string("set rotation ") + rotation + "\nset cease 0.25\n" + kSession);
        // Both rounds write the same p.* files, so each variation has to be compared before the
        // next plain run replaces them.
        HostInvocation plain = call({"--gif", "p.gif", "--trace", "p.csv", "--record", "p.session"});
        plain.args[10] = "plain.session";
        const HostRun result = runProcess(plain);
        ASSERT_EQ(result.status, 0) << result.err;
        // Without this, two GIFs that were both missing would compare as equal.
        EXPECT_FALSE(file("out/" + name + ".gif").empty()) << name;
        EXPECT_EQ(file("out/" + name + ".gif"), file("p.gif")) << name;
        EXPECT_EQ(file("out/" + name + ".csv"), file("p.csv")) << name;
        EXPECT_EQ(file("out/" + name + ".session"), file("p.session")) << name;
        struct stat folder {};
        EXPECT_EQ(stat(dir_.file("work/" + name).c_str(), &folder), 0) << "no work folder of its own: " << name;
    }
    // The loop alone would also pass if rotation were ignored by wedge and plain run alike;
    // differing traces rule that out.
    EXPECT_TRUE(file("out/rotation=0,cease=0.25.csv") != file("out/rotation=90,cease=0.25.csv"))
        << "the sliders did not reach the variations";
}

TEST_F(WedgeCli, AFailedVariationIsNamedWithItsErrorsAndTheOthersGoOn)
{
    // One variation's frame folder holds frames already, which a run refuses.
    mkdir(dir_.file("out").c_str(), 0755);
    // All three folders exist beforehand, so the file put into delay=2 is the only difference
    // between the variations.
    for (const char* delay : {"1", "2", "3"}) {
        mkdir(dir_.file(std::string("out/delay=") + delay).c_str(), 0755);
    }
    writeTextFile(dir_.file("out/delay=2/frame-00000.png"), "taken");
    // 1:3:3 gives delays 1, 2 and 3. With one job at a time delay=3 comes after the failure, so
    // its frames show that the wedge carried on.
    const HostRun result = run({"--wedge", "delay=1:3:3", "--frames-dir", "out/{wedge}", "--jobs", "1"});
    // The wedge's own status is 1, while the variation's 2 appears only in the message.
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(contains(result.err, "modeler-host: variation delay=2 failed (exit status 2), its standard error:\n"
                                     "    modeler-host: --frames-dir"))
        << result.err;
    EXPECT_TRUE(contains(result.err, "1 of 3 variations failed: delay=2")) << result.err;
    // The session draws 2 + 30 = 32 frames, numbered from 0, so frame 31 is the last and its
    // presence means the run went to the end.
    EXPECT_FALSE(file("out/delay=1/frame-00031.png").empty());
    EXPECT_FALSE(file("out/delay=3/frame-00031.png").empty());
}

// Ctrl-C reaches the wedge, which hands it on: each variation finishes its
// frame and closes its outputs whole, and the wedge names what is incomplete.
TEST_F(WedgeCli, AStopEndsEveryVariationWithWholeOutputsAndNamesThem)
{
    // Far more frames than can be drawn before the signal arrives, so no variation can finish by
    // itself.
    writeTextFile(dir_.file("s.session"), "edit 10000000\n");
    mkdir(dir_.file("out").c_str(), 0755);
    RunningHost running(
        call({"--wedge", "delay=1,2", "--wedge", "cease=0:1:3", "--trace", "out/{wedge}.csv", "--jobs", "2"}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // More than three lines in both traces means that both jobs are well into drawing; a signal
    // sent earlier could find nothing to close.
    const auto started = [&] {
        return lines(file("out/delay=1,cease=0.csv")).size() > 3 && lines(file("out/delay=2,cease=0.csv")).size() > 3;
    };
    while (!started() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The loop also ends at the deadline, so the condition is asked again before signalling.
    ASSERT_TRUE(started()) << "the first two variations did not start";
    ASSERT_EQ(kill(running.pid(), SIGINT), 0);
    const HostRun result = running.wait();
    EXPECT_EQ(result.status, 128 + SIGINT) << result.err;
    // Two variations were running and four still waiting, and all six count as incomplete. The
    // first --wedge varies fastest: both delays at cease 0, then at 0.5, then at 1.
    EXPECT_TRUE(contains(result.err, "stopped by SIGINT; incomplete: delay=1,cease=0, delay=2,cease=0, "
                                     "delay=1,cease=0.5, delay=2,cease=0.5, delay=1,cease=1 and delay=2,cease=1"))
        << result.err;
    for (const char* name : {"out/delay=1,cease=0.csv", "out/delay=2,cease=0.csv"}) {
        const std::string trace = file(name);
        ASSERT_FALSE(trace.empty()) << name;
        // A trace cut off inside a row would not end in a newline.
        EXPECT_EQ(trace.back(), '\n') << name << " is not whole";
    }
    EXPECT_TRUE(file("out/delay=1,cease=0.5.csv").empty()) << "a variation started after the stop";
}

// An animated sheet: the grid anew for every frame of --frames, and the
// variations' frame files it was made from cleared away after.
TEST_F(WedgeCli, AVideoSheetHasAGridForEveryFrameOfTheRange)
{
    mkdir(dir_.file("tmp").c_str(), 0755);
    HostInvocation invocation = call(
        {"--wedge", "rotation=0,90,180", "--frames", "20-31", "--wedge-sheet", "grid.mp4", "--jobs", "3"});
    // A temporary folder of the test's own lets the end of the test see whether anything was left
    // in it.
    invocation.setEnv = {"TMPDIR=" + dir_.file("tmp")};
    const HostRun result = runProcess(invocation);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "wrote grid.mp4 (3 by 1 variations)")) << result.out;
    VideoContents video;
    std::string error;
    ASSERT_TRUE(readVideo(dir_.file("grid.mp4"), &video, &error)) << error;
    // Both ends of 20-31 count, which makes 12 frames.
    EXPECT_EQ(video.frames.size(), 12u);
    // Three tiles 64 wide, each followed by a gap of 4, after a left margin of 4: 208 pixels.
    EXPECT_EQ(video.width, 4 + 3 * (64 + 4));
    ASSERT_FALSE(video.frames.empty());
    // The three tiles differ: each is its own variation's picture.
    const Image& last = video.frames.back();
    // Tile centres lie at x = 36, 104 and 172. The row is counted from the bottom, a margin of 4
    // and half of the 48-pixel tile, so anything the sheet puts above the tiles does not matter.
    const auto centre = [&](int tile) {
        const std::uint8_t* p = last.pixel(4 + tile * 68 + 32, last.height - 4 - 24);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(centre(0) != centre(1) || centre(1) != centre(2)) << "the tiles are one picture";
    // rmdir succeeds only on an empty folder, so one call both checks and removes it.
    EXPECT_EQ(rmdir(dir_.file("tmp").c_str()), 0) << "the wedge's own frame files are left behind";
}

// --wedge-list writes command lines that run as they stand, from anywhere.
TEST_F(WedgeCli, AListsLinesRunFromAnotherFolderAndGatherIntoTheSheet)
{
    mkdir(dir_.file("far").c_str(), 0755);
    const HostRun listed = run({"--wedge", "delay=1,3", "--wedge-list", "far/wedge.list", "--gif", "far/{wedge}.gif"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(contains(listed.out, "wrote " + dir_.file("far/wedge.list") + " (2 command lines)")) << listed.out;
    const std::vector<std::string> commands = lines(file("far/wedge.list"));
    ASSERT_EQ(commands.size(), 2u);
    for (const std::string& command : commands) {
        HostInvocation shell;
        shell.args = {"/bin/sh", "-c", command};
        // Starting from the root makes any path left relative to the wedge's folder fail.
        shell.workdir = "/";
        const HostRun result = runProcess(shell);
        EXPECT_EQ(result.status, 0) << command << "\n" << result.err;
    }
    EXPECT_FALSE(file("far/delay=1.gif").empty());
    EXPECT_FALSE(file("far/delay=3.png").empty()) << "the tiles go beside the list";
    HostInvocation gather;
    // Gathering works from the folder of finished tiles alone, so this call names no session,
    // modeler or plug-in and does not use the fixture's command line.
    gather.args = {kHost, "--wedge-gather", dir_.file("far"), "--wedge-sheet", dir_.file("sheet.png")};
    const HostRun gathered = runProcess(gather);
    EXPECT_EQ(gathered.status, 0) << gathered.err;
    EXPECT_FALSE(file("sheet.png").empty());
}

}  // namespace

// modeler-host's --video: the probe plug-in's session as a video in each
// container, at the animation's rate or another, a kind of video it does not
// write refused before anything runs, and a write that fails named.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/frame/image.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/png_reading.h"
#include "tests/host/support/video_reading.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kProbe = std::string(TEST_PLUGIN_DIR) + "/libprobe_plugin.so";

// Ten frames: the probe clears to (alpha / 10, (beta + 1) / 2, go), so the
// first nine are (204, 255, 0) and the last, the button held, (204, 255, 255).
const char kSession[] = "set alpha 8\nset \"beta gamma\" 1\nedit 9\npress go\nedit 1\n";

class VideoCli : public ::testing::Test {
protected:
    // The run, its own view given so that no measuring repaint comes first;
    // `limit`: a file size limit in 512-byte blocks for the run, 0 for none.
    HostRun host(const std::vector<std::string>& args, int limit = 0, const std::string& size = "64x48")
    {
        writeTextFile(dir_.file("s.session"), kSession);
        HostInvocation call;
        if (limit > 0) {
            // Past the limit a write fails with EFBIG; SIGXFSZ, which would
            // end the run, stays ignored through the exec.
            call.args = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f " + std::to_string(limit) + "; exec \"$@\"", "sh"};
        }
        call.args.insert(call.args.end(), {kHost, "--headless", "--no-progress", "--modeler", kModeler, "--size", size,
                                           "--camera", "0,15,10,0,0,0", "--session", "s.session"});
        call.args.insert(call.args.end(), args.begin(), args.end());
        call.args.push_back(kProbe);
        call.workdir = dir_.path();
        call.setEnv = {"PROBE_LOG=" + dir_.file("probe.log")};
        return runProcess(call);
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

void expectSameColour(const Image& video, const Image& png)
{
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(video.pixel(5, 5)[channel], png.pixel(5, 5)[channel], 10) << "channel " << channel;
    }
}

TEST_F(VideoCli, EachContainerHoldsTheSessionsFramesAsThePngFramesShowThem)
{
    for (const char* name : {"v.mp4", "v.webm", "v.mkv"}) {
        SCOPED_TRACE(name);
        const HostRun run = host({"--video", name, "--frames-dir", "frames", "--overwrite-frames"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("wrote " + std::string(name) + " (10 frames)"), std::string::npos) << run.out;

        VideoContents video;
        std::string error;
        ASSERT_TRUE(readVideo(dir_.file(name), &video, &error)) << error;
        EXPECT_EQ(video.width, 64);
        EXPECT_EQ(video.height, 48);
        EXPECT_NEAR(video.seconds, 10.0 / 60, 1e-3) << "the animation's own rate, 60 frames a second";
        ASSERT_EQ(video.frames.size(), 10u);
        for (int frame : {0, 9}) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            Image png;
            ASSERT_TRUE(readPng(dir_.file("frames/frame-0000" + std::to_string(frame) + ".png"), &png, &error))
                << error;
            expectSameColour(video.frames[static_cast<std::size_t>(frame)], png);
        }
    }
}

// The same ten frames at other rates: as long, in more or fewer frames; a
// range of them: as long as the range.
TEST_F(VideoCli, AnotherRateKeepsTheAnimationsLengthAndARangeItsOwn)
{
    const struct {
        std::vector<std::string> args;
        std::size_t frames;
        double seconds;
    } cases[] = {
        {{"--video-fps", "30"}, 5, 10.0 / 60}, {{"--video-fps", "120"}, 20, 10.0 / 60},
        {{"--step", "1/30"}, 10, 10.0 / 30},   {{"--step", "1/30", "--video-fps", "60"}, 20, 10.0 / 30},
        {{"--frames", "2-5"}, 4, 4.0 / 60},    {{"--frames", "9"}, 1, 1.0 / 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = {"--video", "v.mp4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = host(args);
        ASSERT_EQ(run.status, 0) << run.err;
        VideoContents video;
        std::string error;
        ASSERT_TRUE(readVideo(dir_.file("v.mp4"), &video, &error)) << error;
        EXPECT_EQ(video.frames.size(), c.frames);
        EXPECT_NEAR(video.seconds, c.seconds, 1e-3);
    }
}

// Refused before the plug-in is loaded: exit 2, one line, no frame, no file.
TEST_F(VideoCli, WhatCannotBeAVideoIsRefusedBeforeAnythingRuns)
{
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--video", "v.avi"},
         "modeler-host: --video v.avi: not a kind of video the host writes; give a name ending in .mp4, .webm or "
         ".mkv\n"},
        {{"--video", "v.mp4", "--step", "1/5000"},
         "modeler-host: --video at this --step's rate, 5000 frames a second, is more than a video takes (1000): "
         "give --video-fps\n"},
        {{"--video", "v.mp4", "--video-fps", "0"},
         "modeler-host: --video-fps wants a whole number from 1 to 1000; got \"0\"\n"},
        {{"--video", "s.session"}, nullptr},  // the session itself: refused as every output is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const HostRun run = host(c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        if (c.message != nullptr) {
            EXPECT_EQ(run.err, c.message);
        }
        EXPECT_FALSE(fileExists(dir_.file("probe.log"))) << "no frame may run";
        EXPECT_FALSE(fileExists(dir_.file("v.avi")));
        EXPECT_FALSE(fileExists(dir_.file("v.mp4")));
    }
    EXPECT_EQ(readTextFile(dir_.file("s.session")), kSession);
}

// A write that fails part way (the file size limit reached) fails the run,
// names the file, and removes it: a video cut off has no index to play by.
TEST_F(VideoCli, AWriteThatFailsIsNamedAndTheVideoRemoved)
{
    for (const char* name : {"v.mp4", "v.webm", "v.mkv"}) {
        SCOPED_TRACE(name);
        const HostRun run = host({"--video", name}, 1, "320x240");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("modeler-host: cannot write " + dir_.file(name) + ": File too large (removed)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out.find("wrote"), std::string::npos) << run.out;
        EXPECT_FALSE(fileExists(dir_.file(name)));
        EXPECT_TRUE(fileExists(dir_.file("probe.log"))) << "the frames were drawn: the failure came with them";
    }
}

}  // namespace

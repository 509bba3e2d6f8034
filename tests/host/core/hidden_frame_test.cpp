// The frames drawn unseen (a seek's replayed frames, a frame no output takes
// a picture of), through real parts: a real headless context, the drawing
// library and the probe plug-in loaded with dlopen. The probe logs the
// OpenGL state each redraw_driver finds and the samples its primitives pass.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/core/modeler_host.h"
#include "tests/host/support/initialised_host.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

struct LoggedFrame {
    std::string state;  // the words before " samples="
    long long samples = -1;
};

std::vector<LoggedFrame> loggedFrames(const std::string& text)
{
    std::vector<LoggedFrame> frames;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        const std::size_t samples = line.find(" samples=");
        if (samples != std::string::npos) {
            frames.push_back({line.substr(0, samples), std::stoll(line.substr(samples + 9))});
        }
        start = end + 1;
    }
    return frames;
}

class HiddenFrames : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        setenv("PROBE_GL_LOG", dir_.file("gl.log").c_str(), 1);
    }
    void TearDown() override { unsetenv("PROBE_GL_LOG"); }

    std::unique_ptr<ModelerHost> loaded()
    {
        HostSetup setup;
        setup.pluginPath = std::string(TEST_PLUGIN_DIR) + "/libprobe_plugin.so";
        setup.modelerPath = MODELER_LIBRARY;
        std::string error;
        auto host = initialisedHost(
            setup, [](const std::string& line) { ADD_FAILURE() << line; }, &error);
        EXPECT_TRUE(host) << error;
        if (host) {
            host->fitCamera(kWidth, kHeight);  // the probe's primitives in view
        }
        std::remove(dir_.file("gl.log").c_str());  // the measuring repaint's line

        return host;
    }

    std::vector<LoggedFrame> log() const { return loggedFrames(readTextFile(dir_.file("gl.log"))); }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

// The frame as the outputs that take records see it: every field but the
// plug-in's cost, each call's bytes.
bool sameFrame(const FrameRecord& a, const FrameRecord& b)
{
    const auto sameCall = [](const ModelerCall& x, const ModelerCall& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return a.index == b.index && a.time == b.time && a.playing == b.playing && a.soughtTo == b.soughtTo &&
           a.calls.size() == b.calls.size() && std::equal(a.calls.begin(), a.calls.end(), b.calls.begin(), sameCall);
}

// Each replayed repaint finds exactly the state a drawn frame finds (no
// scissor test left on, the area's viewport and scissor box, the host's
// clear colour, depth testing, the identity modelview, the camera), in the
// whole picture and in an area of it, and
// its primitives pass no sample; the sought frame and the frames after are
// drawn.
TEST_F(HiddenFrames, ASeeksReplayFindsADrawnFramesStateAndDrawsNothing)
{
    const struct {
        int width, height, x, y;
    } areas[] = {{kWidth, kHeight, 0, 0}, {100, 80, 20, 10}};
    for (const auto& area : areas) {
        SCOPED_TRACE(std::to_string(area.width) + "x" + std::to_string(area.height));
        auto host = loaded();
        ASSERT_TRUE(host);
        host->clock().play();
        const FrameRecord sought = host->drawFrameAt(4, area.width, area.height, area.x, area.y);
        EXPECT_EQ(sought.soughtTo, 4);
        host->drawFrame(area.width, area.height, area.x, area.y);
        const std::vector<LoggedFrame> frames = log();
        ASSERT_EQ(frames.size(), 6u) << "4 replayed, the sought one, the next";
        const std::string viewport = "viewport=" + std::to_string(area.x) + "," + std::to_string(area.y) + "," +
                                     std::to_string(area.width) + "," + std::to_string(area.height);
        EXPECT_NE(frames[5].state.find("scissor=0 " + viewport + " depth=1 identity=1 "), std::string::npos)
            << frames[5].state;
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("replayed repaint " + std::to_string(i));
            EXPECT_EQ(frames[i].state, frames[5].state);
            EXPECT_EQ(frames[i].samples, 0) << "the primitives drew";
        }
        for (std::size_t i = 4; i < 6; ++i) {
            EXPECT_EQ(frames[i].state, frames[5].state);
            EXPECT_GT(frames[i].samples, 0) << "frame " << i << " drew no primitive";
        }
    }
}

// A frame drawn unseen is a frame of the run that draws nothing: numbered,
// the clock ticked, its drawing calls recorded as the same frame drawn
// records them, its redraw_driver finding a drawn frame's state (in an area
// of the picture, the plug-in's own clear colour left from the frame
// before), its primitives passing no sample. Unseen frames between drawn
// ones, and a seek whose sought frame is unseen, against the same frames all
// drawn.
TEST_F(HiddenFrames, AnUnseenFrameIsTheDrawnFrameWithNothingDrawn)
{
    constexpr int kAreaWidth = 100, kAreaHeight = 80, kAreaX = 20, kAreaY = 10;
    const FrameSight U = FrameSight::Unseen, S = FrameSight::Seen;
    // The sights of five frames in turn, then of a seek to frame 2 and of the frame after it.
    const FrameSight sights[] = {S, U, U, S, U, U, S};
    const auto play = [&](bool allSeen, std::vector<FrameRecord>* records) {
        auto host = loaded();
        ASSERT_TRUE(host);
        host->clock().play();
        for (std::size_t i = 0; i < 7; ++i) {
            const FrameSight sight = allSeen ? S : sights[i];
            records->push_back(i == 5 ? host->drawFrameAt(2, kAreaWidth, kAreaHeight, kAreaX, kAreaY, nullptr, sight)
                                      : host->drawFrame(kAreaWidth, kAreaHeight, kAreaX, kAreaY, sight));
        }
    };
    std::vector<FrameRecord> seen;
    play(true, &seen);
    const std::vector<LoggedFrame> seenLog = log();
    std::vector<FrameRecord> mixed;
    play(false, &mixed);
    const std::vector<LoggedFrame> mixedLog = log();

    ASSERT_EQ(seen.size(), 7u);
    ASSERT_EQ(mixed.size(), 7u);
    ASSERT_EQ(seenLog.size(), 9u) << "7 frames and the seek's 2 replayed repaints";
    ASSERT_EQ(mixedLog.size(), 9u);
    EXPECT_NE(seenLog[8].state.find("viewport=20,10,100,80 "), std::string::npos) << seenLog[8].state;
    EXPECT_NE(seenLog[8].state.find(" box=20,10,100,80 clear=0.11,0.12,0.15,1"), std::string::npos) << seenLog[8].state;
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(mixed[i].index, static_cast<int>(i));
        EXPECT_TRUE(sameFrame(mixed[i], seen[i])) << "the unseen run's record differs from the drawn run's";
        EXPECT_FALSE(mixed[i].calls.empty());
    }
    EXPECT_EQ(mixed[5].soughtTo, 2);
    // The log's lines by frame: the seek's two replayed repaints come before frame 5's.
    const std::size_t lineOf[] = {0, 1, 2, 3, 4, 7, 8};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const LoggedFrame& line = mixedLog[lineOf[i]];
        EXPECT_EQ(line.state, seenLog[8].state);
        EXPECT_EQ(line.samples > 0, sights[i] == S) << "samples " << line.samples;
        EXPECT_GT(seenLog[lineOf[i]].samples, 0);
    }
}

}  // namespace

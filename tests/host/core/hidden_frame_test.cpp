// The frames a seek replays unseen, through real parts: a real headless
// context, the drawing library and the probe plug-in loaded with dlopen. The
// probe logs the OpenGL state each redraw_driver finds and the samples its
// primitives pass.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/core/modeler_host.h"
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
        auto host = ModelerHost::load(
            setup, [](const std::string& line) { ADD_FAILURE() << line; }, &error);
        EXPECT_TRUE(host) << error;
        bool initialised = false;
        if (host) {
            EXPECT_TRUE(host->initialise(&initialised, &error)) << error;
            host->fitCamera(kWidth, kHeight);  // the probe's primitives in view
        }
        std::remove(dir_.file("gl.log").c_str());  // the measuring repaint's line

        return host;
    }

    std::vector<LoggedFrame> log() const { return loggedFrames(readTextFile(dir_.file("gl.log"))); }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

// Each replayed repaint finds exactly the state a drawn frame finds (no
// scissor test left on, the area's viewport, depth testing, the identity
// modelview, the camera), in the whole picture and in an area of it, and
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

}  // namespace

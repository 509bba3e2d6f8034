// The timeline's readout through real parts: a real headless context, the
// drawing library and the probe plug-in loaded with dlopen, its frames drawn
// by the real host. The readout numbers each frame as the outputs do, the
// frames drawn from 0, whatever the clock's steps; a seek's frame names the
// frame it shows again, at that frame's time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/modeler_host.h"
#include "host/window/timeline_view.h"
#include "tests/host/support/initialised_host.h"
#include "tests/support/gl_fixture.h"

namespace {

class TimelineReadout : public GlTest {};

// As the window hands a frame to its timeline.
std::string readout(const FrameRecord& record)
{
    return TimelineView::readout({record.index, record.soughtTo, record.time});
}

TEST_F(TimelineReadout, NumbersTheFramesDrawnAndASeeksFrameNamesTheFrameItShows)
{
    HostSetup setup;
    setup.pluginPath = std::string(TEST_PLUGIN_DIR) + "/libprobe_plugin.so";
    setup.modelerPath = MODELER_LIBRARY;
    std::string error;
    auto host = initialisedHost(
        setup, [](const std::string& line) { ADD_FAILURE() << line; }, &error);
    ASSERT_TRUE(host) << error;

    // Three paused frames, then three played: frame 5 is the clock's third
    // step. The seek to frame 4 (two steps in) is frame 6.
    std::vector<std::string> readouts;
    for (int i = 0; i < 6; ++i) {
        if (i == 3) {
            host->clock().play();
        }
        readouts.push_back(readout(host->drawFrame(kWidth, kHeight)));
    }
    readouts.push_back(readout(host->drawFrameAt(4, kWidth, kHeight)));
    EXPECT_EQ(readouts,
              (std::vector<std::string>{"frame 0   t = 0.000 s", "frame 1   t = 0.000 s", "frame 2   t = 0.000 s",
                                        "frame 3   t = 0.017 s", "frame 4   t = 0.033 s", "frame 5   t = 0.050 s",
                                        "frame 6 (seek 4)   t = 0.033 s"}));
}

}  // namespace

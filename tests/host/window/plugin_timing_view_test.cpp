// The window's readout of the plug-in's cost: its wording, and that it
// changes only once a quarter second is over, with the mean of the frames
// in it and the frames a second they make.

#include "host/window/plugin_timing_view.h"

#include <gtest/gtest.h>

namespace {

TEST(PluginTimingView, ReadsAsMillisecondsAndFramesASecond)
{
    EXPECT_EQ(pluginTimingText(0.00184, 59.94), "plug-in 1.84 ms \u00b7 59.9 fps");
    EXPECT_EQ(pluginTimingText(0.0125, 120), "plug-in 12.50 ms \u00b7 120.0 fps");
}

TEST(PluginTimingView, ChangesOnlyOnceAQuarterSecondIsOver)
{
    PluginTimingView timing;
    // 60 frames a second from t = 10 s, each redraw_driver 2 ms, then 4 ms.
    double now = 10;
    timing.frameDrawn(0.002, now);
    for (int i = 1; i < 15; ++i) {
        timing.frameDrawn(0.002, now + i / 60.0);
        EXPECT_EQ(timing.text(), "") << "frame " << i;
    }
    timing.frameDrawn(0.002, now + 15 / 60.0);
    EXPECT_EQ(timing.text(), "plug-in 2.00 ms \u00b7 60.0 fps");
    now += 15 / 60.0;
    // Slower now: 30 frames a second, half at 4 ms and half at 6 ms.
    for (int i = 1; i < 8; ++i) {
        timing.frameDrawn(i % 2 == 0 ? 0.006 : 0.004, now + i / 30.0);
        EXPECT_EQ(timing.text(), "plug-in 2.00 ms \u00b7 60.0 fps") << "frame " << i;
    }
    timing.frameDrawn(0.006, now + 8 / 30.0);
    EXPECT_EQ(timing.text(), "plug-in 5.00 ms \u00b7 30.0 fps");
}

}  // namespace

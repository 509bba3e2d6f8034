// Counts the heap allocations made during frames of the loaded plug-in, to
// show that a steady-state frame makes none of its own. The plug-in's calls
// of operator new and malloc bind to the counting definitions this binary
// links. Mesa's software renderer allocates in its own code as it draws; that
// is the driver's doing, counted apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/allocation_counter.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/model_contract.h"
#include "tests/support/scenarios.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class FrameAllocationTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        resetHostScript();
        hostScript().logReads = false;
        std::string error;
        plugin_ = PluginCopy::loadBuilt(&error);
        ASSERT_NE(plugin_, nullptr) << error;
        attributeToPlugin(reinterpret_cast<const void*>(plugin_->redrawDriver));
        writeTextFile("temp.txt", "");
        plugin_->start();
    }

    void saveAt(const SliderPlace& p) { plugin_->saveAt(p.x, p.y, p.z); }

    AllocationCounts allocationsOver(int frames, double step)
    {
        startCountingAllocations();
        for (int i = 0; i < frames; ++i) {
            hostScript().time += step;
            plugin_->frame();
        }
        return stopCountingAllocations();
    }

    ScopedTempDir dir_;
    std::unique_ptr<PluginCopy> plugin_;
};

TEST_F(FrameAllocationTest, SteadyFramesMakeNoAllocationOfThePlugins)
{
    saveAt(kRunA);
    saveAt(kRunB);
    saveAt(kRunC);
    // The first simulating frames create the push and size the step's scratch.
    allocationsOver(5, kFrame);
    // The rest of the run: gliding, reversals, arrivals, the next launch, the
    // end of the waypoints, resting at C.
    const AllocationCounts run = allocationsOver(kRunFrames, kFrame);
    EXPECT_EQ(run.plugin, 0);
    hostScript().time = 0.0;
    EXPECT_EQ(allocationsOver(1, 0.0).plugin, 0) << "the rewind reset";
    EXPECT_EQ(allocationsOver(100, 0.0).plugin, 0) << "editing frames";
    EXPECT_EQ(allocationsOver(kRunFrames, kFrame).plugin, 0) << "a second run";
    std::printf("OpenGL driver and drawing library: %.1f allocations per frame\n", double(run.graphics) / kRunFrames);
}

// The counter is not blind: the first "read file" (which gives the model's
// stream its buffer) and the first launch (which creates the push) allocate
// in the plug-in.
TEST_F(FrameAllocationTest, TheCounterSeesThePluginsAllocations)
{
    hostScript().press(contract::kReadFileButton);
    const long reading = allocationsOver(1, 0.0).plugin;
    hostScript().release(contract::kReadFileButton);
    if (kCountsCAllocations) {  // the stream's allocations are the C library's
        EXPECT_GT(reading, 0) << "the first read of the file";
    }
    saveAt(kRunA);
    saveAt(kRunB);
    EXPECT_GT(allocationsOver(1, kFrame).plugin, 0) << "the first launch";
}

}  // namespace

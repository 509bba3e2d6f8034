// The entry points linked straight into the test, so the model's globals can be
// inspected. One story, in the order a host could call them: this binary's
// globals start at their load values exactly once.

#include <gtest/gtest.h>

#include "animation/model_state.h"
#include "boundary/host_boundary.h"
#include "plugin/host_callbacks.h"

namespace {

int registrations = 0;
void addSlider(int, const char*, float, float, float, float) { ++registrations; }
void addButton(int, const char*, int) { ++registrations; }

}  // namespace

TEST(EntryPoints, RedrawBeforeInitOnlyStoresTheModelIdAndInitRunsOnce)
{
    ASSERT_EQ(creatureSystem, nullptr);
    redraw_driver(9, 1234);  // no callbacks and no GL context yet: only the id may be touched
    EXPECT_EQ(modelId, 9);
    EXPECT_EQ(creatureSystem, nullptr);

    assignID(5);
    EXPECT_EQ(modelId, 5);

    patchControl(nullptr, addSlider, addButton, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(hostCallbacks.addSlider, &addSlider);
    EXPECT_EQ(hostCallbacks.addButton, &addButton);
    ASSERT_TRUE(init());
    ASSERT_NE(creatureSystem, nullptr);
    EXPECT_EQ(creatureSystem->particles.size(), 20u);
    EXPECT_EQ(creatureSystem->forces.size(), 67u);
    EXPECT_EQ(registrations, 15);

    const ParticleSystem* first = creatureSystem;
    const std::FILE* stream = waypointFile;
    EXPECT_TRUE(init());
    EXPECT_EQ(creatureSystem, first);
    EXPECT_EQ(creatureSystem->forces.size(), 67u);
    EXPECT_EQ(waypointFile, stream);
    EXPECT_EQ(registrations, 15);
}

// restoreLoadValues puts every global back as a freshly loaded plug-in has it.

#include "model/model_state.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "model/host_callbacks.h"

namespace {

void someCallback() {}

bool isOrigin(const Vector3& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

TEST(ModelState, RestoreLoadValuesUndoesEveryChange)
{
    // This binary has just loaded: take the load values as they are.
    ASSERT_EQ(creatureSystem, nullptr);
    const bool loadHopPending = hopPending;
    const bool loadNeedPushForce = needPushForce;
    EXPECT_TRUE(loadHopPending);
    EXPECT_TRUE(loadNeedPushForce);

    ParticleSystem system(0.01);
    creatureSystem = &system;
    for (float& m : modelviewMatrix) {
        m = 3.0f;
    }
    coreWorldPosition = Vector3(1, 2, 3);
    waypointFile = stdout;
    for (Vector3& w : waypoints) {
        w = Vector3(4, 5, 6);
    }
    waypointCount = 7;
    hopIndex = 2;
    hopStart = hopEnd = hopMidpoint = Vector3(1, 1, 1);
    hopPending = needPushForce = false;
    simulating = saveLatched = fileLoaded = offPlatform = true;
    hoverCountdown = 9;
    eyeState = eyesStunned;
    hostCallbacks.unused1 = someCallback;
    hostCallbacks.unused10 = someCallback;
    modelId = 12;

    restoreLoadValues();

    EXPECT_EQ(creatureSystem, nullptr);
    for (float m : modelviewMatrix) {
        EXPECT_EQ(m, 0.0f);
    }
    EXPECT_TRUE(isOrigin(coreWorldPosition));
    EXPECT_EQ(waypointFile, nullptr);
    for (const Vector3& w : waypoints) {
        EXPECT_TRUE(isOrigin(w));
    }
    EXPECT_EQ(waypointCount, 0);
    EXPECT_EQ(hopIndex, 0);
    EXPECT_TRUE(isOrigin(hopStart));
    EXPECT_TRUE(isOrigin(hopEnd));
    EXPECT_TRUE(isOrigin(hopMidpoint));
    EXPECT_EQ(hopPending, loadHopPending);
    EXPECT_EQ(needPushForce, loadNeedPushForce);
    EXPECT_FALSE(simulating);
    EXPECT_FALSE(saveLatched);
    EXPECT_FALSE(fileLoaded);
    EXPECT_FALSE(offPlatform);
    EXPECT_EQ(hoverCountdown, 0);
    EXPECT_EQ(eyeState, eyesNormal);
    EXPECT_EQ(hostCallbacks.unused1, nullptr);
    EXPECT_EQ(hostCallbacks.unused10, nullptr);
    EXPECT_EQ(modelId, 0);
}

}  // namespace

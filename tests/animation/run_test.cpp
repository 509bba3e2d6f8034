// Whole runs through the real frame: the typical run A -> B -> C with its
// reversals, arrivals and settling, the arrival damping by "cease", a run
// replayed exactly after a rewind, and a zero-length hop.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "creature/body_tables.h"
#include "model/model_state.h"
#include "physics/force.h"
#include "physics/particle_system.h"
#include "physics/uniform_force.h"
#include "tests/support/axis_cross.h"
#include "tests/support/model_contract.h"
#include "tests/support/model_fixture.h"
#include "tests/support/scenarios.h"

namespace {

using RunTest = ModelTest;

Vector3 sceneOf(const SliderPlace& p) { return {p.x, p.y, contract::sceneZ(p.z)}; }

void expectAxisCrossRigid(const std::string& context)
{
    const Vector3 c = ModelTest::particle(kCore).position;
    const auto expected = expectedAxisCross(c);
    for (int k = 0; k < 6; ++k) {
        const Vector3& p = ModelTest::particle(kAxisPosY + k).position;
        ASSERT_TRUE(p.x == expected[k].x && p.y == expected[k].y && p.z == expected[k].z)
            << context << ": axis particle " << kAxisPosY + k;
    }
}

struct HopEvents {
    int launch = -1;
    int reversal = -1;
    int arrival = -1;
    int settled = -1;
};

TEST_F(RunTest, TheTypicalRunHopsFromAToBToCAndRestsThere)
{
    startModel();
    saveTypicalRun();
    ASSERT_EQ(readTextFile("temp.txt"), savedRecords({kRunA, kRunB, kRunC}));
    const Vector3 ends[3] = {sceneOf(kRunA), sceneOf(kRunB), sceneOf(kRunC)};

    HopEvents hops[3];
    int finished = -1;
    for (int frameNo = 0; frameNo < kRunFrames; ++frameNo) {
        const int hopBefore = hopIndex;
        const bool pushWasOn = push() == nullptr || push()->enabled;
        const bool markerBefore = particle(kInnerCentre).marker;
        play(1);
        const std::string at = "frame " + std::to_string(frameNo);
        ASSERT_NO_FATAL_FAILURE(expectAxisCrossRigid(at));
        ASSERT_FALSE(offPlatform) << at;
        ASSERT_EQ(eyeState, 0) << at;
        ASSERT_FALSE(creatureSystem->forces[kGravityForce]->enabled) << at;
        if (finished >= 0) {
            continue;
        }
        if (particle(kCore).marker) {
            finished = frameNo;
            continue;
        }
        HopEvents& h = hops[hopIndex];
        if (hopIndex != hopBefore) {
            h.launch = frameNo;
            EXPECT_EQ(hopStart.x, ends[hopIndex - 1].x) << at;
            EXPECT_EQ(hopEnd.x, ends[hopIndex].x) << at;
        }
        if (!markerBefore && particle(kInnerCentre).marker) {
            h.reversal = frameNo;
            EXPECT_LT((coreWorldPosition - hopMidpoint).length(), 0.03) << at;
            EXPECT_EQ(push()->acceleration.z, -1.0) << at;
        }
        if (pushWasOn && !push()->enabled) {
            h.arrival = frameNo;
            EXPECT_LT((coreWorldPosition - ends[hopIndex]).length(), 0.05) << at;
            EXPECT_FALSE(particle(kInnerCentre).marker) << at;
            for (int i = kAxisPosY; i <= kCore; ++i) {
                EXPECT_EQ(particle(i).velocity.length(), 0.0) << at << ", particle " << i;
            }
        }
        if (hopPending && h.settled < 0) {
            h.settled = frameNo;
            EXPECT_LT((particle(kInnerCentre).position - particle(kCore).position).length(), 0.05) << at;
        }
    }
    for (int k = 1; k <= 2; ++k) {
        const std::string hop = "hop " + std::to_string(k);
        EXPECT_GE(hops[k].launch, 0) << hop;
        EXPECT_GT(hops[k].reversal, hops[k].launch) << hop;
        EXPECT_GT(hops[k].arrival, hops[k].reversal) << hop;
        EXPECT_GE(hops[k].settled, hops[k].arrival) << hop;
    }
    EXPECT_EQ(hops[1].launch, 0);
    EXPECT_EQ(hops[2].launch, hops[1].settled + 1);
    ASSERT_EQ(finished, hops[2].settled + 1) << "the launch after C ends the waypoints";
    EXPECT_TRUE(particle(kInnerCentre).marker);
    EXPECT_FALSE(push()->enabled);
    EXPECT_EQ(waypointFile, nullptr);
    EXPECT_EQ(hopIndex, 2);

    // Nothing reads "head mass".
    EXPECT_EQ(std::count(host().controlReads.begin(), host().controlReads.end(), contract::kHeadMass), 0);

    // The creature rests at C until the clock is rewound, however the jelly wobbles.
    const Vector3 restingAt = coreWorldPosition;
    play(300);
    EXPECT_LT((coreWorldPosition - ends[2]).length(), 0.05);
    EXPECT_EQ(coreWorldPosition.x, restingAt.x);
    EXPECT_EQ(coreWorldPosition.z, restingAt.z);
    EXPECT_EQ(hopIndex, 2);
}

// Velocities at the first arrival, against a run identical up to that frame
// with "cease" 1, which damps nothing but the core and the axis cross.
TEST_F(RunTest, TheArrivalKeepsAShareOfTheVelocitySetByCease)
{
    auto velocitiesAtArrival = [this](double cease) {
        freshModel();
        startModel();
        saveTypicalRun();
        host().set(contract::kInertia, 0.5);  // a deformed body, so the rings move differently
        host().set(contract::kCease, cease);
        for (int i = 0; i < kRunFrames; ++i) {
            play(1);
            if (!push()->enabled) {
                break;
            }
        }
        std::vector<Vector3> v;
        for (int i = 0; i < kCreatureParticleCount; ++i) {
            v.push_back(particle(i).velocity);
        }
        return v;
    };
    const std::vector<Vector3> reference = velocitiesAtArrival(1.0);
    ASSERT_GT(reference[6].length(), 1e-3) << "the shell should still be moving at the arrival";

    struct Case {
        double cease;
        double shell;       // shell and inner centre
        double bottomRing;  // particles 4, 5, 8, 9
    };
    const Case cases[] = {{0.0, 0.4, 0.0}, {0.5, 0.9, 0.45}, {0.8, 1.0, 0.8}};
    for (const Case& c : cases) {
        const std::vector<Vector3> v = velocitiesAtArrival(c.cease);
        for (int i = 0; i < kCreatureParticleCount; ++i) {
            const bool bottom = i == 4 || i == 5 || i == 8 || i == 9;
            const double share = i > kInnerCentre ? 0.0 : bottom ? c.bottomRing : c.shell;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(v[i][k], share * reference[i][k], 1e-15)
                    << "cease " << c.cease << ", particle " << i << ", component " << k;
            }
        }
    }
}

// The run A -> B -> C -> beyond the right edge, with a recoiling first hop:
// hops, a hover and a fall. Each frame's state hash, from the first
// simulating frame on.
std::vector<std::uint64_t> playRecorded(ModelTest& t, int frames, std::vector<int>* eyes = nullptr)
{
    std::vector<std::uint64_t> hashes;
    for (int i = 0; i < frames; ++i) {
        t.play(1);
        hashes.push_back(ModelTest::stateHash());
        if (eyes != nullptr) {
            eyes->push_back(eyeState);
        }
    }
    return hashes;
}

TEST_F(RunTest, ARunAfterARewindReplaysTheFirstExactly)
{
    startModel();
    saveTypicalRun();
    saveAt(kBeyondRightEdge.x, kBeyondRightEdge.y, kBeyondRightEdge.z);
    host().set(contract::kInertia, 0.4);
    host().set(contract::kUnawareness, 0.3);
    host().set(contract::kDelay, 2.0);
    constexpr int kFrames = 1100;

    std::vector<int> eyes;
    const std::vector<std::uint64_t> first = playRecorded(*this, kFrames, &eyes);
    // The first run went the whole way: three hops, then a hover and a fall.
    ASSERT_EQ(hopIndex, 3);
    ASSERT_TRUE(particle(kCore).marker);
    ASSERT_NE(std::find(eyes.begin(), eyes.end(), 1), eyes.end());
    ASSERT_NE(std::find(eyes.begin(), eyes.end(), 2), eyes.end());

    host().time = 0.0;
    frame();
    const std::vector<std::uint64_t> second = playRecorded(*this, kFrames);
    ASSERT_EQ(second.size(), first.size());
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(second[i], first[i]) << "frame " << i << " of the second run";
    }

    // Rewound again between a midpoint reversal and its arrival: the next run
    // still replays the first.
    host().time = 0.0;
    frame();
    const std::vector<std::uint64_t> third = playRecorded(*this, 200);
    ASSERT_TRUE(particle(kInnerCentre).marker) << "the rewind should come between reversal and arrival";
    ASSERT_TRUE(push()->enabled);
    host().time = 0.0;
    frame();
    const std::vector<std::uint64_t> fourth = playRecorded(*this, kFrames);
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(fourth[i], first[i]) << "frame " << i << " of the fourth run";
    }
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(third[i], first[i]) << "frame " << i << " of the third run";
    }
}

// Two equal waypoints: the core does not move in the launch frame (the Euler
// step moves positions by the velocity from before the step), so reversal,
// arrival and the next hop's request all fall into that one frame.
TEST_F(RunTest, AZeroLengthHopIsOverInOneFrame)
{
    startModel();
    saveAt(kRunA.x, kRunA.y, kRunA.z);
    saveAt(kRunA.x, kRunA.y, kRunA.z);
    saveAt(kRunB.x, kRunB.y, kRunB.z);
    play(1);
    EXPECT_EQ(hopIndex, 1);
    EXPECT_EQ(hopMidpoint.x, hopEnd.x);
    EXPECT_EQ(push()->acceleration.z, -1.0) << "reversed";
    EXPECT_FALSE(push()->enabled) << "arrived";
    EXPECT_FALSE(particle(kInnerCentre).marker);
    EXPECT_TRUE(hopPending) << "settled";
    play(1);
    EXPECT_EQ(hopIndex, 2);
    EXPECT_EQ(hopStart.x, sceneOf(kRunA).x);
    EXPECT_EQ(hopEnd.x, sceneOf(kRunB).x);
    EXPECT_TRUE(push()->enabled);
    EXPECT_EQ(push()->acceleration.z, 1.0);
    EXPECT_FALSE(hopPending);
}

}  // namespace

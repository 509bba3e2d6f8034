/*
 * Holds the creature's constant tables to the geometry they stand for, without assembling a
 * creature. The shell must lie on the unit sphere about the origin, and the faces, springs, anchor
 * groups and rings are then measured against the same rest positions. The edge list is rebuilt
 * from the faces and the rings from the heights, so a changed position, index or order shows up as
 * a failure.
 */
#include "creature/body_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Puts the smaller index first, so that (7, 2) and (2, 7) both become (2, 7) and count as one
// edge.
std::pair<int, int> unordered(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

// One anchor table with the point its distances are measured from; members points at kGroupSize
// indices that the struct does not own.
struct AnchorGroup {
    const char* name;
    const int* members;
    Vector3 axisRest;  // the anchored axis particle's rest position
};

const AnchorGroup kAnchorGroups[] = {
    {"topRing", topRing, {0, axisDistance, 0}},   {"bottomRing", bottomRing, {0, -axisDistance, 0}},
    {"sidePosX", sidePosX, {axisDistance, 0, 0}}, {"sideNegX", sideNegX, {-axisDistance, 0, 0}},
    {"sidePosZ", sidePosZ, {0, 0, axisDistance}}, {"sideNegZ", sideNegZ, {0, 0, -axisDistance}},
};

}  // namespace

TEST(BodyTables, ShellLiesOnTheUnitSphereAroundTheOrigin)
{
    for (int i = 0; i < kShellParticleCount; ++i) {
        EXPECT_NEAR(restPositions[i].lengthSquared(), 1.0, 1e-12) << "particle " << i;
    }
    EXPECT_EQ(restPositions[kInnerCentre].x, 0.0);
    EXPECT_EQ(restPositions[kInnerCentre].y, 0.0);
    EXPECT_EQ(restPositions[kInnerCentre].z, 0.0);
    EXPECT_EQ(axisDistance, 2.0 * 0.850650808352);
}

TEST(BodyTables, EyesAreTheWaistParticlesOnTheFaceSide)
{
    for (int eye : {kLeftEye, kRightEye}) {
        EXPECT_EQ(restPositions[eye].y, 0.0);
        EXPECT_GT(restPositions[eye].z, 0.0);
        EXPECT_NE(std::find(waistRing, waistRing + kGroupSize, eye), waistRing + kGroupSize);
    }
}

TEST(BodyTables, EveryFaceRunsCounterClockwiseSeenFromOutside)
{
    for (int f = 0; f < kFaceCount; ++f) {
        const Vector3& a = restPositions[bodyFaces[f][0]];
        const Vector3& b = restPositions[bodyFaces[f][1]];
        const Vector3& c = restPositions[bodyFaces[f][2]];
        // Both edge vectors are reversed and the two signs cancel: this equals (b - a) x (c - b),
        // which points outward for a counter-clockwise face. The centroid serves as the outward
        // direction because the origin lies inside the shell.
        const Vector3 normal = cross(a - b, b - c);
        const Vector3 centroid = (a + b + c) / 3.0;
        EXPECT_GT(dot(normal, centroid), 0.0) << "face " << f;
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(bodyFaces[f][k], 0);
            EXPECT_LT(bodyFaces[f][k], kShellParticleCount);
        }
    }
}

TEST(BodyTables, EdgeSpringsAreTheFacesEdgesInFirstSeenOrder)
{
    // Walking the faces, each (a, b, c) contributes (a, b), (b, c), (a, c) where not listed yet.
    std::vector<std::pair<int, int>> expected;
    std::set<std::pair<int, int>> seen;
    for (const int* face : bodyFaces) {
        const std::pair<int, int> candidates[3] = {{face[0], face[1]}, {face[1], face[2]}, {face[0], face[2]}};
        for (const auto& e : candidates) {
            // The set ignores direction but the list keeps it: after face (0, 1, 2), a face (2, 1,
            // 3) adds only (1, 3) and (2, 3).
            if (seen.insert(unordered(e.first, e.second)).second) {
                expected.push_back(e);
            }
        }
    }
    // The loop below indexes expected up to the table's count, so a shorter list must end the test
    // here.
    ASSERT_EQ(expected.size(), static_cast<size_t>(kShellEdgeSpringCount));
    for (int i = 0; i < kShellEdgeSpringCount; ++i) {
        EXPECT_EQ(springEdges[i][0], expected[i].first) << "edge " << i;
        EXPECT_EQ(springEdges[i][1], expected[i].second) << "edge " << i;
    }

    int edgesPerParticle[kShellParticleCount] = {};
    for (int i = 0; i < kShellEdgeSpringCount; ++i) {
        ++edgesPerParticle[springEdges[i][0]];
        ++edgesPerParticle[springEdges[i][1]];
        const double length = (restPositions[springEdges[i][0]] - restPositions[springEdges[i][1]]).length();
        EXPECT_NEAR(length, 1.0515, 1e-4) << "edge " << i;
    }
    for (int count : edgesPerParticle) {
        // Each edge is counted at both its ends: 12 particles * 5 / 2 = 30 edges.
        EXPECT_EQ(count, 5);
    }
}

TEST(BodyTables, SpokesJoinTheInnerCentreToEachShellParticle)
{
    for (int k = 0; k < kShellParticleCount; ++k) {
        const int* spoke = springEdges[kFirstSpoke + k];
        EXPECT_EQ(spoke[0], kInnerCentre);
        EXPECT_EQ(spoke[1], k);
        EXPECT_NEAR((restPositions[spoke[0]] - restPositions[spoke[1]]).length(), 1.0, 1e-12);
    }
}

TEST(BodyTables, AnchorGroupsHoldTwoFarAndTwoNearMembers)
{
    int asFar[kShellParticleCount] = {};
    int asNear[kShellParticleCount] = {};
    for (const AnchorGroup& g : kAnchorGroups) {
        for (int j = 0; j < kGroupSize; ++j) {
            const double d = (restPositions[g.members[j]] - g.axisRest).length();
            // Order inside a group matters: slots 0 and 1 are the far pair, the rest the near
            // pair. A near member sits 0.850650808352 along the axis, halfway to the axis
            // particle, so it is as far from that particle as from the origin, which is 1.
            if (j < 2) {
                EXPECT_NEAR(d, 1.4510592, 5e-8) << g.name << " member " << j;
                ++asFar[g.members[j]];
            } else {
                EXPECT_NEAR(d, 1.0, 5e-11) << g.name << " member " << j;
                ++asNear[g.members[j]];
            }
        }
    }
    // So every shell particle carries one long and one short axis spring.
    for (int i = 0; i < kShellParticleCount; ++i) {
        EXPECT_EQ(asFar[i], 1) << "particle " << i;
        EXPECT_EQ(asNear[i], 1) << "particle " << i;
    }
}

TEST(BodyTables, RingsAreTheLowestMiddleAndHighestFour)
{
    std::vector<int> byHeight(kShellParticleCount);
    for (int i = 0; i < kShellParticleCount; ++i) {
        byHeight[i] = i;
    }
    // The fours are compared as sets, so the order within a ring is free and only its membership
    // is checked.
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [](int a, int b) { return restPositions[a].y < restPositions[b].y; });
    const std::set<int> lowest(byHeight.begin(), byHeight.begin() + 4);
    const std::set<int> middle(byHeight.begin() + 4, byHeight.begin() + 8);
    const std::set<int> highest(byHeight.begin() + 8, byHeight.end());
    EXPECT_EQ(std::set<int>(bottomRing, bottomRing + kGroupSize), lowest);
    EXPECT_EQ(std::set<int>(waistRing, waistRing + kGroupSize), middle);
    EXPECT_EQ(std::set<int>(topRing, topRing + kGroupSize), highest);
    for (int i : waistRing) {
        EXPECT_EQ(restPositions[i].y, 0.0);
    }
}

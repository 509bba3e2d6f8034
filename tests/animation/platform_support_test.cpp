// The platform support test against the platform's footprint in the scene
// (x from -10 to 1.5, z from -70 to -17), and the point transform under it.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "animation/platform_support.h"
#include "creature/assembly.h"
#include "model/model_state.h"
#include "tests/support/model_fixture.h"

namespace {

using SupportTest = ModelTest;

bool supportedAtTranslation(double x, double y, double z)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(float(x), float(y), float(z));
    return isSupported(platformMin, platformMax);
}

TEST_F(SupportTest, RestShapeAtTranslations)
{
    startModel();
    struct Case {
        double x, y, z;
        bool supported;
    };
    const Case cases[] = {
        {0.0, -1.0, -20.0, true},
        {-10.85, -1.0, -20.0, true},  // particle 11 at -9.999..., just inside the low x edge
        {-10.9, -1.0, -20.0, false},  // particle 11 at -10.049..., past it
        {2.35, -1.0, -20.0, true},    // particle 10 at 1.499...
        {2.36, -1.0, -20.0, false},   // particle 10 at 1.509...
        {0.0, -1.0, -70.84, true},    // particle 2 at -69.99...
        {0.0, -1.0, -70.9, false},
        {0.0, -1.0, -16.16, true},  // particle 1 at -17.01...
        {0.0, -1.0, -16.1, false},
        {0.0, 100.0, -20.0, true},   // far above the footprint: y plays no part
        {0.0, -100.0, -20.0, true},  // far below it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(supportedAtTranslation(c.x, c.y, c.z), c.supported)
            << "at (" << c.x << ", " << c.y << ", " << c.z << ")";
    }
}

TEST_F(SupportTest, TheIdentityPlacementIsNotOverThePlatform)
{
    startModel();
    glLoadIdentity();
    // Particle 1 at z = -0.85 is far in front of the high z edge, -17.
    EXPECT_FALSE(isSupported(platformMin, platformMax));
}

TEST_F(SupportTest, ReadsTheModelviewIntoTheGlobal)
{
    startModel();
    supportedAtTranslation(1.0, 2.0, 3.0);
    EXPECT_EQ(modelviewMatrix[12], 1.0f);
    EXPECT_EQ(modelviewMatrix[13], 2.0f);
    EXPECT_EQ(modelviewMatrix[14], 3.0f);
    EXPECT_EQ(modelviewMatrix[15], 1.0f);
}

// Each test particle exactly on its edge counts as supported; a hair beyond
// it does not.
TEST_F(SupportTest, BoundsAreInclusive)
{
    struct Edge {
        int particle;
        int component;     // 0 for x, 2 for z
        double bodyValue;  // puts the particle exactly on the edge under translation (0, -1, -20)
        double outward;    // direction beyond the edge
    };
    const Edge edges[] = {
        {11, 0, -10.0, -1.0},
        {10, 0, 1.5, +1.0},
        {2, 2, -50.0, -1.0},  // -50 - 20 = -70
        {1, 2, 3.0, +1.0},    // 3 - 20 = -17
    };
    for (const Edge& e : edges) {
        freshModel();
        startModel();
        Vector3& p = particle(e.particle).position;
        p[e.component] = e.bodyValue;
        EXPECT_TRUE(supportedAtTranslation(0.0, -1.0, -20.0)) << "particle " << e.particle << " on its edge";
        p[e.component] = e.bodyValue + e.outward * 1e-9;
        EXPECT_FALSE(supportedAtTranslation(0.0, -1.0, -20.0)) << "particle " << e.particle << " past its edge";
    }
}

TEST_F(SupportTest, TransformUsesTheFirstThreeRowsOnly)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(modelviewMatrix, identity, sizeof identity);
    const Vector3 same = transformByModelview(0.1, -2.5, 7.0);
    EXPECT_EQ(same.x, 0.1);
    EXPECT_EQ(same.y, -2.5);
    EXPECT_EQ(same.z, 7.0);

    // Column-major: element k is row k % 4, column k / 4.
    const float general[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    std::memcpy(modelviewMatrix, general, sizeof general);
    const Vector3 a = transformByModelview(1.0, 2.0, 3.0);
    EXPECT_EQ(a.x, 1 + 8 + 21 + 10.0);
    EXPECT_EQ(a.y, 2 + 10 + 24 + 11.0);
    EXPECT_EQ(a.z, 3 + 12 + 27 + 12.0);

    // A fourth row other than (0, 0, 0, 1) changes nothing: no divide by w.
    float skewed[16];
    std::memcpy(skewed, general, sizeof general);
    skewed[3] = 5;
    skewed[7] = -1;
    skewed[11] = 2;
    skewed[15] = 9;
    std::memcpy(modelviewMatrix, skewed, sizeof skewed);
    const Vector3 b = transformByModelview(1.0, 2.0, 3.0);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.y, a.y);
    EXPECT_EQ(b.z, a.z);
}

}  // namespace

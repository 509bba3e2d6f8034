/*
 * Pins down the arithmetic, indexing and normalization of Vector3, including the memory layout
 * that lets its components be passed as an array. Operators and normalized return new values,
 * whereas the compound assignments and the free normalize change their operand.
 */
#include <gtest/gtest.h>

#include <array>

#include "physics/vector3.h"

namespace {

// EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place, and treats -0.0 as
// equal to 0.0.
void expectExactly(const Vector3& v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
}

TEST(Vector3, ConstructionAndComponentAccess)
{
    expectExactly(Vector3(), 0, 0, 0);
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 3);
    v[2] = 5;
    EXPECT_EQ(v.z, 5);
    // The renderer hands &v.x to a call expecting double[3].
    EXPECT_EQ(&v[1], &v.x + 1);
    // The three components must be adjacent doubles; a member placed between them would break both
    // pointer use and indexing.
    EXPECT_EQ(&v[2], &v.x + 2);
}

TEST(Vector3, LengthAndNormalizedLeaveTheOriginalAlone)
{
    const Vector3 v(3, 4, 0);
    EXPECT_EQ(v.lengthSquared(), 25);
    EXPECT_EQ(v.length(), 5);
    expectExactly(v.normalized(), 0.6, 0.8, 0);
    expectExactly(v, 3, 4, 0);
}

TEST(Vector3, NormalizeGuardsOnlyTheZeroVector)
{
    Vector3 up(0, 0, 2);
    normalize(up);
    expectExactly(up, 0, 0, 1);
    Vector3 zero;
    normalize(zero);
    expectExactly(zero, 0, 0, 0);
}

TEST(Vector3, CrossNormalizedIsRightHandedAndZeroForParallelInputs)
{
    struct Case {
        std::array<double, 3> a, b;
        Vector3 expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{2, 0, 0}, {4, 0, 0}, {0, 0, 0}},
        {{0, 3, 0}, {0, 0, 5}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts out nonzero, so the parallel row proves that zero is written rather than the
        // output left untouched.
        Vector3 out(9, 9, 9);
        crossNormalized(c.a.data(), c.b.data(), out);
        expectExactly(out, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST(Vector3, Arithmetic)
{
    EXPECT_EQ(dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12);
    const Vector3 v(1, -2, 3);
    expectExactly(2 * v, 2, -4, 6);
    expectExactly(v * 2, 2, -4, 6);
    expectExactly(v / 2, 0.5, -1, 1.5);
    expectExactly(v + Vector3(1, 1, 1), 2, -1, 4);
    expectExactly(v - Vector3(1, 1, 1), 0, -3, 2);

    Vector3 w(1, -2, 3);
    w *= -1;
    expectExactly(w, -1, 2, -3);
    w += Vector3(1, 1, 1);
    expectExactly(w, 0, 3, -2);
    w -= Vector3(0, 1, 0);
    expectExactly(w, 0, 2, -2);
    w /= 2;
    expectExactly(w, 0, 1, -1);
}

}  // namespace

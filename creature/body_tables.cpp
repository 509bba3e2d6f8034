#include "creature/body_tables.h"

namespace {
// The two coordinates of a regular icosahedron of circumradius 1.
constexpr double kA = 0.525731112119;
constexpr double kB = 0.850650808352;
}  // namespace

const Vector3 restPositions[13] = {
    {kA, 0.0, -kB}, {-kA, 0.0, -kB}, {kA, 0.0, kB},  {-kA, 0.0, kB}, {0.0, -kB, -kA}, {0.0, -kB, kA},  {0.0, kB, -kA},
    {0.0, kB, kA},  {-kB, -kA, 0.0}, {kB, -kA, 0.0}, {-kB, kA, 0.0}, {kB, kA, 0.0},   {0.0, 0.0, 0.0},
};

const int bodyFaces[kFaceCount][3] = {
    {0, 4, 1}, {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
    {5, 3, 8}, {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
    {0, 1, 6}, {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

// Rows 0..29: the faces' edges in first-seen order, each face (a, b, c)
// contributing (a, b), (b, c), (a, c). Rows 30..41: the spokes (12, k).
const int springEdges[kEdgeAndSpokeSpringCount][2] = {
    {0, 4},  {4, 1},  {0, 1},  {0, 9},  {9, 4},  {9, 5},  {5, 4},  {5, 8},   {4, 8},   {8, 1},  {8, 10},
    {10, 1}, {8, 3},  {3, 10}, {5, 3},  {5, 2},  {2, 3},  {2, 7},  {7, 3},   {7, 10},  {7, 6},  {6, 10},
    {7, 11}, {11, 6}, {11, 0}, {0, 6},  {1, 6},  {9, 11}, {11, 2}, {9, 2},   {12, 0},  {12, 1}, {12, 2},
    {12, 3}, {12, 4}, {12, 5}, {12, 6}, {12, 7}, {12, 8}, {12, 9}, {12, 10}, {12, 11},
};

// In each anchor group the first two members lie 1.4510592 from the axis
// particle and the last two 1.0; the axis springs' rest lengths follow that order.
const int bottomRing[kGroupSize] = {9, 8, 4, 5};
const int waistRing[kGroupSize] = {0, 1, 2, 3};
const int topRing[kGroupSize] = {10, 11, 6, 7};
const int sidePosX[kGroupSize] = {0, 2, 9, 11};
const int sideNegX[kGroupSize] = {1, 3, 8, 10};
const int sideNegZ[kGroupSize] = {4, 6, 0, 1};
const int sidePosZ[kGroupSize] = {5, 7, 2, 3};

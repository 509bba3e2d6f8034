#include "animation/platform_support.h"

#include <GL/gl.h>

#include "model/model_state.h"

namespace {

// The shell vertices of largest and smallest body x and z, each compared with
// the platform edge on the far side of the body from it, so that a body in its
// rest shape, aligned with the scene, counts as supported until its whole
// shell has passed that edge.
constexpr int kLargestX = 11;   // against the low x edge
constexpr int kSmallestX = 10;  // against the high x edge
constexpr int kSmallestZ = 1;   // against the high z edge
constexpr int kLargestZ = 2;    // against the low z edge

Vector3 sceneOf(int particle)
{
    const Vector3& p = creatureSystem->particles[particle]->position;
    return transformByModelview(p.x, p.y, p.z);
}

}  // namespace

// out_i = sum over j = 0..3 of M[i + 4j] * v_j, with v = (x, y, z, 1),
// summed from 0.0 in the order j = 0, 1, 2, 3.
Vector3 transformByModelview(double x, double y, double z)
{
    const double v[4] = {x, y, z, 1.0};
    Vector3 out;
    for (int i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (int j = 0; j < 4; ++j) {
            sum = sum + static_cast<double>(modelviewMatrix[i + 4 * j]) * v[j];
        }
        out[i] = sum;
    }
    return out;
}

bool isSupported(Vector3 low, Vector3 high)
{
    low.z -= sceneDepthOffset;
    high.z -= sceneDepthOffset;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewMatrix);
    const Vector3 p11 = sceneOf(kLargestX);
    const Vector3 p10 = sceneOf(kSmallestX);
    const Vector3 p1 = sceneOf(kSmallestZ);
    const Vector3 p2 = sceneOf(kLargestZ);
    return p11.x >= low.x && p10.x <= high.x && p2.z >= low.z && p1.z <= high.z;
}

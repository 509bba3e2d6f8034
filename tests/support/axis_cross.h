#pragma once
// Where the six axis particles belong around a core: core ± axisDistance
// along y, x and z, in the order of particles 13 to 18 (kAxisPosY onwards).

#include <array>

#include "creature/body_tables.h"
#include "physics/vector3.h"

inline std::array<Vector3, 6> expectedAxisCross(const Vector3& core)
{
    const double d = axisDistance;
    return {{{core.x, core.y + d, core.z},
             {core.x, core.y - d, core.z},
             {core.x + d, core.y, core.z},
             {core.x - d, core.y, core.z},
             {core.x, core.y, core.z + d},
             {core.x, core.y, core.z - d}}};
}

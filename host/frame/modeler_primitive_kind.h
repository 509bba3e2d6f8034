#pragma once
// What the host knows of each drawing primitive: its name as the boundary
// spells it, and how many of a call's arguments it uses.

#include "host/frame/modeler_call.h"

struct ModelerPrimitiveKind {
    const char* name;
    int arguments;
};

inline ModelerPrimitiveKind modelerPrimitiveKind(ModelerPrimitive primitive)
{
    switch (primitive) {
    case MODELER_BOX: return {"box", 3};
    case MODELER_SPHERE: return {"sphere", 1};
    case MODELER_CYLINDER: return {"cylinder", 3};
    case MODELER_DIFFUSE_COLOR: return {"diffuse_color", 3};
    }
    // Another drawing library (--modeler) may report primitives of its own.
    return {"unknown", 3};
}

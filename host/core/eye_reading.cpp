/*
 * Finds eye whites and pupils among one frame's primitive calls and sums them up in an
 * EyeObservation. readEyes walks the calls in drawing order, tests cylinders by their arguments,
 * and classifies spheres by radius and by how much the modelview scales volume.
 */
#include "host/core/eye_reading.h"

#include <cmath>

namespace {

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

bool isEyeWhite(const ModelerCall& call)
{
    return call.primitive == MODELER_CYLINDER && near(call.args[0], 0.05, 1e-9) &&
           near(call.args[1], 0.2, 1e-9) && near(call.args[2], 0.2, 1e-9);
}

// Determinant of the upper-left 3x3 of a column-major 4x4 matrix.
double linearDeterminant(const float* m)
{
    // Column-major: m[0], m[4] and m[8] form the first row. The translation in m[12] to m[14]
    // plays no part.
    const double a = m[0], b = m[4], c = m[8];
    const double d = m[1], e = m[5], f = m[9];
    const double g = m[2], h = m[6], i = m[10];
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

PupilKind classifyPupil(const ModelerCall& call)
{
    const double radius = call.args[0];
    // The sign is dropped, so a mirrored pupil is classified like a plain one.
    const double scale = std::fabs(linearDeterminant(call.modelview));
    if (near(radius, 0.08, 1e-6) && near(scale, 1.0, 0.05)) {
        return PupilKind::Normal;
    }
    if (near(radius, 0.15, 1e-6) && near(scale, 1.5, 0.05)) {
        return PupilKind::Wide;
    }
    // Wide and stunned share a radius, so the scale alone separates them: 0.45..0.55 here against
    // 1.45..1.55 above.
    if (near(radius, 0.15, 1e-6) && near(scale, 0.5, 0.05)) {
        return PupilKind::Stunned;
    }
    return PupilKind::None;  // some other sphere: not a pupil we know
}

}  // namespace

const char* pupilKindName(PupilKind kind)
{
    switch (kind) {
    case PupilKind::None:
        return "none";
    case PupilKind::Normal:
        return "normal";
    case PupilKind::Wide:
        return "wide";
    case PupilKind::Stunned:
        return "stunned";
    case PupilKind::Mixed:
        return "mixed";
    }
    return "none";
}

EyeObservation readEyes(const std::vector<ModelerCall>& calls)
{
    EyeObservation seen;
    for (const ModelerCall& call : calls) {
        if (isEyeWhite(call)) {
            // Further whites are still counted, but only the first two have a place in the array.
            if (seen.eyeCount < 2) {
                seen.eyes[seen.eyeCount] = {call.modelview[12], call.modelview[13], call.modelview[14]};
            }
            ++seen.eyeCount;
        } else if (call.primitive == MODELER_SPHERE && seen.eyeCount > 0) {
            const PupilKind kind = classifyPupil(call);
            if (kind == PupilKind::None) {
                continue;
            }
            if (seen.pupils == PupilKind::None) {
                seen.pupils = kind;
            } else if (seen.pupils != kind) {
                // Mixed stays to the end: classifyPupil never returns it, so every later pupil
                // differs from it too.
                seen.pupils = PupilKind::Mixed;
            }
        }
    }
    return seen;
}

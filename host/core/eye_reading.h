#pragma once
// Reading the creature's eyes from the primitive calls of one frame, the way
// a viewer would: by their shapes, not by asking the plug-in.
//
// An eye white is cylinder(0.05, 0.2, 0.2) drawn at the eye; its modelview's
// translation is the eye's position in the scene (the modelview is the
// scene's frame, since the camera lives in the projection matrix).
// A pupil is a sphere, classified by its radius r and by |det L|, L being the
// modelview's linear part: the body's own placement is a rotation (det 1),
// so |det L| is the product of the scalings applied around the pupil.
//
//   normal   r = 0.08, no scaling                        |det L| = 1
//   wide     r = 0.15, stretched 1.5 along y             |det L| = 1.5
//   stunned  r = 0.15, scaled (2, 0.5, 0.5), twice per eye |det L| = 0.5

#include <array>
#include <vector>

#include "host/modeler/modeler_observer.h"

enum class PupilKind { None, Normal, Wide, Stunned, Mixed };

// "none", "normal", "wide", "stunned", "mixed" (the trace's spelling).
const char* pupilKindName(PupilKind kind);

struct EyeObservation {
    int eyeCount = 0;                               // eye whites drawn this frame
    std::array<std::array<double, 3>, 2> eyes{};    // scene positions of the first two whites
    PupilKind pupils = PupilKind::None;             // Mixed when the pupils disagree
};

EyeObservation readEyes(const std::vector<ModelerCall>& calls);

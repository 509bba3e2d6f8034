#pragma once
// What the plug-in promises its host, written out once for the tests from
// those promises and never read from the model's own tables: a wrong id or
// constant in the model then fails the tests instead of agreeing with them.
// The panel's labels, ranges and order are in expected_panel.h.

#include <cstdio>
#include <string>

namespace contract {

// The control ids; they are not contiguous.
enum Control : int {
    kRotation = 2,
    kBottomMass = 6,
    kBodyMass = 7,
    kHeadMass = 8,  // shown in the panel; nothing may read it
    kInertia = 9,
    kUnawareness = 10,
    kStartX = 15,
    kStartY = 17,
    kStartZ = 19,
    kPotential = 22,
    kUnitForce = 23,
    kCease = 24,
    kDelay = 25,
    kSaveButton = 26,
    kReadFileButton = 27,
};

// A repaint simulates when the host's animation time runs more than this
// ahead of the model's clock; any other repaint edits.
constexpr double kSimulateThreshold = 0.0001;

// Scene coordinates are slider coordinates with this subtracted from z.
constexpr double kDepthOffset = 20.0;

// The scene z of the place "start(Z)" gives, and the "start(Z)" of a scene z.
constexpr double sceneZ(double startZ) { return startZ - kDepthOffset; }
constexpr double startZ(double sceneZ) { return sceneZ + kDepthOffset; }

// The record "save" appends to "temp.txt" for the scene point (x, y, z): each
// number written "%f", blank-separated, the record ended by a line end and a
// blank. Written in the calling thread's locale, which for the tests is the C
// locale the model always writes in. Any double fits, DBL_MAX's 309 digits too.
inline std::string waypointRecord(double x, double y, double z)
{
    static constexpr char kFormat[] = "%f %f %f\n ";
    const int length = std::snprintf(nullptr, 0, kFormat, x, y, z);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), kFormat, x, y, z);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace contract

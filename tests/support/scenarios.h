#pragma once
// The scripted scenes shared by the model's tests.

#include <initializer_list>
#include <string>

#include "tests/support/model_contract.h"

// A place as the "start(X)", "start(Y)", "start(Z)" sliders give it; the
// waypoint recorded there is (x, y, contract::sceneZ(z)) in the scene.
struct SliderPlace {
    double x;
    double y;
    double z;
};

// The typical run: three waypoints on the platform, hopped A -> B -> C in
// about 500 frames of 1/60 s with the sliders at their initial values.
constexpr SliderPlace kRunA{-6.0, -0.9, -8.0};
constexpr SliderPlace kRunB{-3.0, -0.9, -4.0};
constexpr SliderPlace kRunC{-1.0, -0.9, -7.0};
constexpr int kRunFrames = 600;  // enough for the run to have ended at C

// Beyond the platform's right edge: a hop C -> kBeyondRightEdge leaves the
// platform, hovers and falls.
constexpr SliderPlace kBeyondRightEdge{4.5, -0.9, -7.0};

// The text "save" appends for each place, in order: "x y z\n " with z in
// scene coordinates.
inline std::string savedRecords(std::initializer_list<SliderPlace> places)
{
    std::string text;
    for (const SliderPlace& p : places) {
        text += contract::waypointRecord(p.x, p.y, contract::sceneZ(p.z));
    }
    return text;
}

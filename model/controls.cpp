/*
 * Keeps the panel's sliders and buttons as constant tables and passes them row by row to the host
 * through hostCallbacks. Those pointers start out null, so they must be filled in before
 * registerControls runs.
 */
#include "model/controls.h"

#include "model/host_callbacks.h"

// The host is handed single-precision floats, so 0.01 and -0.9 arrive as the
// nearest float values.
const SliderDefinition kSliders[kSliderCount] = {
    {kRotation, "rotation", 0.0f, 360.0f, 0.01f, 0.0f}, {kBottomMass, "bottom mass", 1.0f, 5.0f, 0.01f, 1.0f},
    {kBodyMass, "body mass", 1.0f, 5.0f, 0.01f, 1.0f},  {kHeadMass, "head mass", 1.0f, 5.0f, 0.01f, 1.0f},
    {kStartX, "start(X)", -5.0f, 5.0f, 0.01f, 0.0f},    {kStartY, "start(Y)", -5.0f, 5.0f, 0.01f, -0.9f},
    {kStartZ, "start(Z)", -10.0f, 5.0f, 0.01f, 0.0f},   {kInertia, "inertia", 0.0f, 1.0f, 0.01f, 0.0f},
    {kPotential, "potential", 0.0f, 3.0f, 0.01f, 2.0f}, {kUnitForce, "unit force", 1.0f, 3.0f, 0.01f, 1.0f},
    {kCease, "cease", 0.0f, 1.0f, 0.01f, 0.0f},         {kUnawareness, "unawareness", 0.0f, 1.0f, 0.01f, 0.0f},
    {kDelay, "delay", 0.0f, 5.0f, 0.01f, 3.0f},
};

// The row count is fixed in controls.h: a third row fails to compile until kButtonCount is raised,
// while a count of 3 with two rows would register a button with id 0 and a null label.
const ButtonDefinition kButtons[kButtonCount] = {
    {kSaveButton, "save"},
    {kReadFileButton, "read file"},
};

void registerControls()
{
    for (const SliderDefinition& s : kSliders) {
        hostCallbacks.addSlider(s.id, s.label, s.minimum, s.maximum, s.step, s.initial);
    }
    for (const ButtonDefinition& b : kButtons) {
        hostCallbacks.addButton(b.id, b.label, 0);
    }
}

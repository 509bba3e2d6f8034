#pragma once
// The control panel the plug-in must register, in registration order, written
// out here on its own so that the tests do not read the model's own table.
// The four numbers are single-precision floats, as the host is handed them.

#include "tests/support/model_contract.h"

struct ExpectedSlider {
    int id;
    const char* label;
    float minimum;
    float maximum;
    float step;
    float initial;
};

struct ExpectedButton {
    int id;
    const char* label;
};

constexpr ExpectedSlider kExpectedSliders[] = {
    {contract::kRotation, "rotation", 0.0f, 360.0f, 0.01f, 0.0f},
    {contract::kBottomMass, "bottom mass", 1.0f, 5.0f, 0.01f, 1.0f},
    {contract::kBodyMass, "body mass", 1.0f, 5.0f, 0.01f, 1.0f},
    {contract::kHeadMass, "head mass", 1.0f, 5.0f, 0.01f, 1.0f},
    {contract::kStartX, "start(X)", -5.0f, 5.0f, 0.01f, 0.0f},
    {contract::kStartY, "start(Y)", -5.0f, 5.0f, 0.01f, -0.9f},
    {contract::kStartZ, "start(Z)", -10.0f, 5.0f, 0.01f, 0.0f},
    {contract::kInertia, "inertia", 0.0f, 1.0f, 0.01f, 0.0f},
    {contract::kPotential, "potential", 0.0f, 3.0f, 0.01f, 2.0f},
    {contract::kUnitForce, "unit force", 1.0f, 3.0f, 0.01f, 1.0f},
    {contract::kCease, "cease", 0.0f, 1.0f, 0.01f, 0.0f},
    {contract::kUnawareness, "unawareness", 0.0f, 1.0f, 0.01f, 0.0f},
    {contract::kDelay, "delay", 0.0f, 5.0f, 0.01f, 3.0f},
};

constexpr ExpectedButton kExpectedButtons[] = {{contract::kSaveButton, "save"},
                                               {contract::kReadFileButton, "read file"}};

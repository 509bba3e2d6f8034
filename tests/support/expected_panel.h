#pragma once
// The control panel the plug-in must register, in registration order, written
// out here on its own so that the tests do not read the model's own table.
// The four numbers are single-precision floats, as the host is handed them.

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
    {2, "rotation", 0.0f, 360.0f, 0.01f, 0.0f},   {6, "bottom mass", 1.0f, 5.0f, 0.01f, 1.0f},
    {7, "body mass", 1.0f, 5.0f, 0.01f, 1.0f},    {8, "head mass", 1.0f, 5.0f, 0.01f, 1.0f},
    {15, "start(X)", -5.0f, 5.0f, 0.01f, 0.0f},   {17, "start(Y)", -5.0f, 5.0f, 0.01f, -0.9f},
    {19, "start(Z)", -10.0f, 5.0f, 0.01f, 0.0f},  {9, "inertia", 0.0f, 1.0f, 0.01f, 0.0f},
    {22, "potential", 0.0f, 3.0f, 0.01f, 2.0f},   {23, "unit force", 1.0f, 3.0f, 0.01f, 1.0f},
    {24, "cease", 0.0f, 1.0f, 0.01f, 0.0f},       {10, "unawareness", 0.0f, 1.0f, 0.01f, 0.0f},
    {25, "delay", 0.0f, 5.0f, 0.01f, 3.0f},
};

constexpr ExpectedButton kExpectedButtons[] = {{26, "save"}, {27, "read file"}};

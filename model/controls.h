#pragma once
// The control panel, declared once as data: init registers it in table order,
// and the model reads it back through the readers of host_readers.h.

enum ControlId : int {
    kRotation = 2,
    kBottomMass = 6,
    kBodyMass = 7,
    kHeadMass = 8,  // shown in the panel; nothing reads it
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

struct SliderDefinition {
    int id;
    const char* label;
    float minimum;
    float maximum;
    float step;
    float initial;
};

struct ButtonDefinition {
    int id;
    const char* label;
};

constexpr int kSliderCount = 13;
constexpr int kButtonCount = 2;
extern const SliderDefinition kSliders[kSliderCount];  // in registration order
extern const ButtonDefinition kButtons[kButtonCount];  // in registration order

// Registers every slider, then every button, through the host's callbacks.
// Only init may call it: hosts accept controls only while init runs.
void registerControls();

#pragma once
// The control panel, declared once as data: init registers it in table order,
// and the model reads it back through sliderValue and buttonState.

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

struct SliderSpec {
    int id;
    const char* label;
    float minimum;
    float maximum;
    float step;
    float initial;
};

struct ButtonSpec {
    int id;
    const char* label;
};

constexpr int kSliderCount = 13;
constexpr int kButtonCount = 2;
extern const SliderSpec kSliders[kSliderCount];  // in registration order
extern const ButtonSpec kButtons[kButtonCount];  // in registration order

// Register every slider, then every button, through the host's callbacks.
void registerControls();

// Ask the host again on every call, with the modelId current at that moment;
// the result is returned unchanged (no cache, no clamp).
double sliderValue(int controlId);
bool buttonState(int controlId);

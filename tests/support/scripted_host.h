#pragma once
// The tests' modeler host: the animation time, the slider values and the
// button states are set by the test, and the host's callbacks (plain
// functions, as the boundary wants them) read the one active script and
// record what the model registered and asked. A call of a reserved callback
// aborts the test binary: no model may make one.

#include <map>
#include <string>
#include <vector>

#include "boundary/host_boundary.h"

struct SliderRegistration {
    int id;
    std::string label;
    float minimum;
    float maximum;
    float step;
    float initial;
};

struct ButtonRegistration {
    int id;
    std::string label;
    int zero;
};

struct ControlRead {
    int modelId;
    int controlId;
};

struct HostScript {
    // The host's answers.
    double time = 0.0;
    std::map<int, double> sliders;  // set to the registered initial value by addSlider
    std::map<int, bool> buttons;    // absent: released

    // What the model registered, in order.
    std::vector<SliderRegistration> registeredSliders;
    std::vector<ButtonRegistration> registeredButtons;

    // What the model asked, unless logReads is off (where a test counts allocations).
    bool logReads = true;
    std::vector<int> controlReads;  // control ids in the order the model asked for them
    std::vector<ControlRead> sliderReads;
    std::vector<ControlRead> buttonReads;
    int timeReads = 0;
    int lastReadModelId = -1;  // kept even with logReads off

    void set(int control, double value) { sliders[control] = value; }
    void press(int control) { buttons[control] = true; }
    void release(int control) { buttons[control] = false; }

    // Every callback call recorded so far.
    int callbackCalls() const
    {
        return static_cast<int>(registeredSliders.size() + registeredButtons.size() + sliderReads.size() +
                                buttonReads.size()) +
               timeReads;
    }
    // Forget the reads, keep the registrations and the answers.
    void clearReads()
    {
        controlReads.clear();
        sliderReads.clear();
        buttonReads.clear();
        timeReads = 0;
    }
};

// The script the callbacks read; reset to a fresh one by resetHostScript.
HostScript& hostScript();
void resetHostScript();

// The ten callbacks in patchControl's argument order.
struct ScriptedCallbacks {
    AnyHostFn unused1;
    AddSliderFn addSlider;
    AddButtonFn addButton;
    AnyHostFn unused4;
    GetSliderValueFn getSliderValue;
    AnyHostFn unused6;
    GetButtonStateFn getButtonState;
    GetAnimationTimeFn getAnimationTime;
    AnyHostFn unused9;
    AnyHostFn unused10;
};
ScriptedCallbacks scriptedCallbacks();

// Hands the scripted callbacks to a patchControl entry point.
void patchScriptedHost(PatchControlFn patchControl);

#pragma once
// A scripted modeler host for the tests: the animation time, the slider values
// and the button states are set by the test, and the host's callbacks (plain
// functions, as the boundary wants them) read the one active script.

#include <map>
#include <string>
#include <vector>

#include "boundary/host_boundary.h"

struct HostScript {
    double time = 0.0;
    std::map<int, double> sliders;     // set to the registered initial value by addSlider
    std::map<int, bool> buttons;       // absent: released
    std::vector<int> registeredSliders;
    std::vector<int> registeredButtons;
    bool logReads = true;              // off where a test counts allocations
    std::vector<int> controlReads;     // control ids in the order the model asked for them
    int lastReadModelId = -1;

    void set(int control, double value) { sliders[control] = value; }
    void press(int control) { buttons[control] = true; }
    void release(int control) { buttons[control] = false; }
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

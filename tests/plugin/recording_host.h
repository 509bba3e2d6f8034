#pragma once
// A small test host: loads libspring.so with dlopen, as a modeler host does,
// and hands it callbacks that record everything they are given.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boundary/host_boundary.h"
#include "tests/support/loaded_plugin.h"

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

// What the plug-in has told the host and asked of it. The callbacks are plain
// C functions, so there is one record for the process; reset it per test.
struct HostRecord {
    std::vector<SliderRegistration> sliders;
    std::vector<ButtonRegistration> buttons;
    std::vector<ControlRead> sliderReads;
    std::vector<ControlRead> buttonReads;
    int timeReads = 0;
    int unusedCallbackCalls = 0;

    // The host's answers: slider values by id (a registered slider starts at
    // its initial value), button states by id, and the animation time.
    std::map<int, double> sliderValues;
    std::map<int, bool> buttonStates;
    double animationTime = 0.0;

    int callbackCalls() const
    {
        return static_cast<int>(sliders.size() + buttons.size() + sliderReads.size() + buttonReads.size()) +
               timeReads + unusedCallbackCalls;
    }
};

extern HostRecord host;

// patchControl of a loaded plug-in with the recording callbacks.
void patchRecordingHost(const PluginCopy& plugin);

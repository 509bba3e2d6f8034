#pragma once
// The host's ten callbacks as handed to patchControl, kept for the plug-in's
// lifetime, and the model id passed back on every control read.

#include "boundary/host_boundary.h"

struct HostCallbacks {
    AnyHostFn unused1 = nullptr;
    AddSliderFn addSlider = nullptr;
    AddButtonFn addButton = nullptr;
    AnyHostFn unused4 = nullptr;
    GetSliderValueFn getSliderValue = nullptr;
    AnyHostFn unused6 = nullptr;
    GetButtonStateFn getButtonState = nullptr;
    GetAnimationTimeFn getAnimationTime = nullptr;
    AnyHostFn unused9 = nullptr;
    AnyHostFn unused10 = nullptr;
};

extern HostCallbacks hostCallbacks;
extern int modelId;

#pragma once
// The ten callbacks the host hands to a plug-in's patchControl.
//
// The boundary's callbacks are plain C functions with no user pointer, so
// they reach the host's state through one binding, made for the lifetime of
// a host session: only one plug-in is served per process.
//
//   2 addSlider, 3 addButton          register into `panel`; a registration
//                                     outside init, a slider whose minimum
//                                     exceeds its maximum, or whose range or
//                                     initial value is not finite, is
//                                     reported to `monitor` and still made
//   5 getSliderValue, 7 getButtonState read `panel` by control id
//   8 getAnimationTime                reads `clock`
//   1, 4, 6, 9, 10                    reserved: each call is reported to `monitor`
//
// Every callback serves the thread that made the binding (the one that calls
// the plug-in's entry points); a call from another thread is refused (the
// readers answer 0, a registration is dropped) and reported to `monitor`,
// once per callback.

#include "boundary/host_boundary.h"
#include "host/abi/boundary_monitor.h"
#include "host/controls/animation_clock.h"
#include "host/controls/control_panel.h"

struct CallbackState {
    ControlPanel* panel = nullptr;
    const AnimationClock* clock = nullptr;
    BoundaryMonitor* monitor = nullptr;
    int modelId = 0;      // the id given to assignID; reads under another id are reported
    bool inInit = false;  // while init runs; registrations at any other time are reported
};

// Binds the callbacks to `state` while it lives; a second binding at the same
// time is a programming error (asserted). While nothing is bound the readers
// answer 0 and registration is dropped.
class CallbackBinding {
public:
    explicit CallbackBinding(CallbackState& state);
    ~CallbackBinding();
    CallbackBinding(const CallbackBinding&) = delete;
    CallbackBinding& operator=(const CallbackBinding&) = delete;
};

// Told of every callback call before it acts, by the callback's name: how
// the validator sees which thread calls. Null (the default): nobody.
using CallbackWitness = void (*)(const char* callback);
void setCallbackWitness(CallbackWitness witness);

// Calls `patchControl` with the ten callbacks in argument order.
void patchHostCallbacks(PatchControlFn patchControl);

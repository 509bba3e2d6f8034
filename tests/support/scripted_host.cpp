#include "tests/support/scripted_host.h"

#include <cstdio>
#include <cstdlib>

namespace {

HostScript* active = nullptr;

// The model must never call these.
void unexpectedCallback()
{
    std::fprintf(stderr, "scripted host: the model called a callback it must not call\n");
    std::abort();
}

void addSlider(int id, const char*, float, float, float, float initial)
{
    hostScript().registeredSliders.push_back(id);
    hostScript().sliders[id] = initial;
}

void addButton(int id, const char*, int) { hostScript().registeredButtons.push_back(id); }

double getSliderValue(int model, int control)
{
    HostScript& s = hostScript();
    if (s.logReads) {
        s.controlReads.push_back(control);
    }
    s.lastReadModelId = model;
    const auto it = s.sliders.find(control);
    return it == s.sliders.end() ? 0.0 : it->second;
}

bool getButtonState(int model, int control)
{
    HostScript& s = hostScript();
    if (s.logReads) {
        s.controlReads.push_back(control);
    }
    s.lastReadModelId = model;
    const auto it = s.buttons.find(control);
    return it != s.buttons.end() && it->second;
}

double getAnimationTime() { return hostScript().time; }

}  // namespace

HostScript& hostScript()
{
    if (active == nullptr) {
        active = new HostScript;
    }
    return *active;
}

void resetHostScript()
{
    delete active;
    active = new HostScript;
}

ScriptedCallbacks scriptedCallbacks()
{
    return {unexpectedCallback, addSlider,      addButton,        unexpectedCallback, getSliderValue,
            unexpectedCallback, getButtonState, getAnimationTime, unexpectedCallback, unexpectedCallback};
}

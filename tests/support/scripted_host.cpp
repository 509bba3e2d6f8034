/*
 * Plays the host for the model under test. The callbacks are plain functions with no context
 * argument, so they all go through hostScript() to one heap-allocated script, where tests put the
 * answers and find the log of registrations and reads.
 */
#include "tests/support/scripted_host.h"

#include <cstdio>
#include <cstdlib>

namespace {

HostScript* active = nullptr;

// The model must never call these.
void unexpectedCallback()
{
    std::fprintf(stderr, "scripted host: the model called a callback it must not call\n");
    // Aborting ends the whole test binary, so such a call cannot pass unnoticed.
    std::abort();
}

void addSlider(int id, const char* label, float minimum, float maximum, float step, float initial)
{
    hostScript().registeredSliders.push_back({id, label, minimum, maximum, step, initial});
    // Storing the initial value lets reads answer before a test sets anything. It is widened from
    // float, so 0.9f reads back as about 0.89999998.
    hostScript().sliders[id] = initial;
}

void addButton(int id, const char* label, int zero) { hostScript().registeredButtons.push_back({id, label, zero}); }

void noteRead(HostScript& s, std::vector<ControlRead>& reads, int model, int control)
{
    // With logging off neither vector grows, so a read allocates nothing here.
    if (s.logReads) {
        s.controlReads.push_back(control);
        reads.push_back({model, control});
    }
    s.lastReadModelId = model;
}

double getSliderValue(int model, int control)
{
    HostScript& s = hostScript();
    noteRead(s, s.sliderReads, model, control);
    // Looking up with find keeps a read from inserting an entry; an unknown slider reads as 0.0.
    const auto it = s.sliders.find(control);
    return it == s.sliders.end() ? 0.0 : it->second;
}

bool getButtonState(int model, int control)
{
    HostScript& s = hostScript();
    noteRead(s, s.buttonReads, model, control);
    const auto it = s.buttons.find(control);
    return it != s.buttons.end() && it->second;
}

double getAnimationTime()
{
    HostScript& s = hostScript();
    if (s.logReads) {
        ++s.timeReads;
    }
    return s.time;
}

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
    // References obtained from hostScript() before this point dangle afterwards, so fetch it again
    // after a reset.
    delete active;
    active = new HostScript;
}

ScriptedCallbacks scriptedCallbacks()
{
    return {unexpectedCallback, addSlider,      addButton,        unexpectedCallback, getSliderValue,
            unexpectedCallback, getButtonState, getAnimationTime, unexpectedCallback, unexpectedCallback};
}

void patchScriptedHost(PatchControlFn patchControl)
{
    const ScriptedCallbacks c = scriptedCallbacks();
    patchControl(c.unused1, c.addSlider, c.addButton, c.unused4, c.getSliderValue, c.unused6, c.getButtonState,
                 c.getAnimationTime, c.unused9, c.unused10);
}

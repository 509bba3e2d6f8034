/*
 * Turns a plug-in's calls into operations on the bound panel, clock and monitor. A callback first
 * tells the witness, then passes serving(), and only then touches the bound state, so the helpers
 * past that gate dereference it unchecked. Bad arguments are reported but mostly don't stop the
 * call. The binding must exist before a call has any effect, and the state it points to must
 * outlive it.
 */
#include "host/abi/host_callbacks.h"

#include <pthread.h>

#include <cassert>
#include <cmath>
#include <string>

namespace {

CallbackState* bound = nullptr;
CallbackWitness witness = nullptr;

void witnessed(const char* callback)
{
    // Runs ahead of serving(), so the witness also hears of calls that are then refused.
    if (witness != nullptr) {
        witness(callback);
    }
}

pthread_t boundThread{};  // the thread that bound them: the one that calls the plug-in

// Bound, and called on the thread that calls the plug-in; a call from
// another thread is reported and refused (the boundary promises the
// plug-in's calls come on the thread of its entry points, and the panel is
// not made for two threads).
bool serving(const char* callback)
{
    // Tested first because the monitor is reached through the binding: with nothing bound, a call
    // is dropped without a report.
    if (bound == nullptr) {
        return false;
    }
    if (pthread_equal(pthread_self(), boundThread) == 0) {
        bound->monitor->calledFromAnotherThread(callback);
        return false;
    }
    return true;
}

// A null label is reported and registered as empty.
const char* checkedLabel(int id, const char* label)
{
    // Callers must have passed serving() already, since the monitor is used here without a check.
    if (label == nullptr) {
        bound->monitor->nullLabel(id);
        return "";
    }
    return label;
}

void addSlider(int id, const char* label, float minimum, float maximum, float step, float initial)
{
    witnessed("addSlider");
    if (!serving("addSlider")) {
        return;
    }
    label = checkedLabel(id, label);
    if (!bound->inInit) {
        bound->monitor->registeredOutsideInit("slider", id, label);
    }
    // NaN compares false with everything, so the reversed-range test alone would let it through.
    // The else keeps it to one of these two reports per call: 5 to 1 is reversed, NaN to 1 is not
    // finite.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(initial)) {
        bound->monitor->sliderNotFinite(id, label, minimum, maximum, initial);
    } else if (minimum > maximum) {
        bound->monitor->sliderRangeReversed(id, label, minimum, maximum);
    }
    // Reached even after the reports above; only the panel decides whether the slider is refused.
    if (!bound->panel->addSlider(id, label, minimum, maximum, step, initial)) {
        bound->monitor->registrationRefused(id, label);
    }
}

void addButton(int id, const char* label, int /*zero*/)
{
    witnessed("addButton");
    if (!serving("addButton")) {
        return;
    }
    label = checkedLabel(id, label);
    if (!bound->inInit) {
        bound->monitor->registeredOutsideInit("button", id, label);
    }
    if (!bound->panel->addButton(id, label)) {
        bound->monitor->registrationRefused(id, label);
    }
}

void checkModelId(int modelId)
{
    // A mismatch is only reported: the read goes on against the same panel.
    if (modelId != bound->modelId) {
        bound->monitor->wrongModelId(modelId, bound->modelId);
    }
}

double getSliderValue(int modelId, int controlId)
{
    witnessed("getSliderValue");
    if (!serving("getSliderValue")) {
        return 0.0;
    }
    checkModelId(modelId);
    const Control* c = bound->panel->findById(controlId);
    // The kind must match too: a button's id read here is reported and yields 0.0, just like an id
    // that isn't there.
    if (c == nullptr || c->kind != ControlKind::Slider) {
        bound->monitor->unknownControlRead("slider", controlId);
        return 0.0;
    }
    return c->value;
}

bool getButtonState(int modelId, int controlId)
{
    witnessed("getButtonState");
    if (!serving("getButtonState")) {
        return false;
    }
    checkModelId(modelId);
    const Control* c = bound->panel->findById(controlId);
    if (c == nullptr || c->kind != ControlKind::Button) {
        bound->monitor->unknownControlRead("button", controlId);
        return false;
    }
    return c->pressed;
}

double getAnimationTime()
{
    witnessed("getAnimationTime");
    return serving("getAnimationTime") ? bound->clock->time() : 0.0;
}

// One stub per reserved position, so the report can name the position.
template <int Position>
void reservedCallback()
{
    witnessed("a reserved callback");
    // Built once per Position, as each instantiation has its own static; a refused call from
    // another thread is thus reported as, say, "reserved callback 4".
    static const std::string name = "reserved callback " + std::to_string(Position);
    if (serving(name.c_str())) {
        bound->monitor->reservedCallbackCalled(Position);
    }
}

}  // namespace

CallbackBinding::CallbackBinding(CallbackState& state)
{
    assert(bound == nullptr && "one host session per process");
    assert(state.panel != nullptr && state.clock != nullptr && state.monitor != nullptr);
    // Keeps a pointer, not a copy, so later changes to inInit or modelId are seen by the next
    // callback.
    bound = &state;
    boundThread = pthread_self();
}

CallbackBinding::~CallbackBinding() { bound = nullptr; }

void setCallbackWitness(CallbackWitness newWitness) { witness = newWitness; }

void patchHostCallbacks(PatchControlFn patchControl)
{
    // The order is the contract: each template number must equal its argument's place, counted
    // from 1.
    patchControl(reservedCallback<1>, addSlider, addButton, reservedCallback<4>, getSliderValue, reservedCallback<6>,
                 getButtonState, getAnimationTime, reservedCallback<9>, reservedCallback<10>);
}

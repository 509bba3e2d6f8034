#include "host/abi/host_callbacks.h"

#include <cassert>
#include <cmath>

namespace {

CallbackState* bound = nullptr;
CallbackWitness witness = nullptr;

void witnessed(const char* callback)
{
    if (witness != nullptr) {
        witness(callback);
    }
}

// A null label is reported and registered as empty.
const char* checkedLabel(int id, const char* label)
{
    if (label == nullptr) {
        bound->monitor->nullLabel(id);
        return "";
    }
    return label;
}

void addSlider(int id, const char* label, float minimum, float maximum, float step, float initial)
{
    witnessed("addSlider");
    if (bound == nullptr) {
        return;
    }
    label = checkedLabel(id, label);
    if (!bound->inInit) {
        bound->monitor->registeredOutsideInit("slider", id, label);
    }
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(initial)) {
        bound->monitor->sliderNotFinite(id, label, minimum, maximum, initial);
    } else if (minimum > maximum) {
        bound->monitor->sliderRangeReversed(id, label, minimum, maximum);
    }
    if (!bound->panel->addSlider(id, label, minimum, maximum, step, initial)) {
        bound->monitor->registrationRefused(id, label);
    }
}

void addButton(int id, const char* label, int /*zero*/)
{
    witnessed("addButton");
    if (bound == nullptr) {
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
    if (modelId != bound->modelId) {
        bound->monitor->wrongModelId(modelId, bound->modelId);
    }
}

double getSliderValue(int modelId, int controlId)
{
    witnessed("getSliderValue");
    if (bound == nullptr) {
        return 0.0;
    }
    checkModelId(modelId);
    const Control* c = bound->panel->findById(controlId);
    if (c == nullptr || c->kind != ControlKind::Slider) {
        bound->monitor->unknownControlRead("slider", controlId);
        return 0.0;
    }
    return c->value;
}

bool getButtonState(int modelId, int controlId)
{
    witnessed("getButtonState");
    if (bound == nullptr) {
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
    return bound != nullptr ? bound->clock->time() : 0.0;
}

// One stub per reserved position, so the report can name the position.
template <int Position>
void reservedCallback()
{
    witnessed("a reserved callback");
    if (bound != nullptr) {
        bound->monitor->reservedCallbackCalled(Position);
    }
}

}  // namespace

CallbackBinding::CallbackBinding(CallbackState& state)
{
    assert(bound == nullptr && "one host session per process");
    assert(state.panel != nullptr && state.clock != nullptr && state.monitor != nullptr);
    bound = &state;
}

CallbackBinding::~CallbackBinding() { bound = nullptr; }

void setCallbackWitness(CallbackWitness newWitness) { witness = newWitness; }

void patchHostCallbacks(PatchControlFn patchControl)
{
    patchControl(reservedCallback<1>, addSlider, addButton, reservedCallback<4>, getSliderValue, reservedCallback<6>,
                 getButtonState, getAnimationTime, reservedCallback<9>, reservedCallback<10>);
}

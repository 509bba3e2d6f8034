/*
 * Keeps the controls in one vector and finds them through two maps of indices into it. The indices
 * stay right because controls are only ever appended, but a pointer from a look-up lasts only
 * until the next registration, which may move the vector's storage. Both kinds of registration
 * refuse a used id before they reach add; the setters refuse a control of the other kind.
 */
#include "host/controls/control_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool ControlPanel::addSlider(int id, const std::string& label, float minimum, float maximum, float step, float initial)
{
    if (findById(id) != nullptr) {
        return false;
    }
    Control slider;
    slider.kind = ControlKind::Slider;
    slider.id = id;
    slider.label = label;
    slider.minimum = minimum;
    slider.maximum = maximum;
    slider.step = step;
    slider.initial = initial;
    // A finite initial value is taken unclamped: 12 in a range of 0..10 stays 12 until setSlider
    // is called.
    if (std::isfinite(initial)) {
        slider.value = initial;
    } else {
        slider.value = std::isfinite(slider.low()) ? slider.low() : 0.0;
    }
    add(std::move(slider));
    return true;
}

bool ControlPanel::addButton(int id, const std::string& label)
{
    if (findById(id) != nullptr) {
        return false;
    }
    Control button;
    button.kind = ControlKind::Button;
    button.id = id;
    button.label = label;
    add(std::move(button));
    return true;
}

void ControlPanel::add(Control control)
{
    // The maps come first: the size is still the new control's index, and the move below takes the
    // label away.
    byId_.emplace(control.id, controls_.size());
    byLabel_.emplace(control.label, controls_.size());  // an earlier control with the label stays first
    controls_.push_back(std::move(control));
}

int ControlPanel::sliderCount() const
{
    return static_cast<int>(std::count_if(controls_.begin(), controls_.end(),
                                          [](const Control& c) { return c.kind == ControlKind::Slider; }));
}

// Counts whatever is no slider, so a third ControlKind would be counted here too.
int ControlPanel::buttonCount() const { return static_cast<int>(controls_.size()) - sliderCount(); }

Control* ControlPanel::find(int id)
{
    const auto found = byId_.find(id);
    return found != byId_.end() ? &controls_[found->second] : nullptr;
}

// The cast only shares the look-up: find changes nothing, and the result is const again.
const Control* ControlPanel::findById(int id) const { return const_cast<ControlPanel*>(this)->find(id); }

const Control* ControlPanel::findByLabel(const std::string& label) const
{
    const auto found = byLabel_.find(label);
    return found != byLabel_.end() ? &controls_[found->second] : nullptr;
}

bool ControlPanel::setSlider(int id, double value)
{
    Control* c = find(id);
    if (c == nullptr || c->kind != ControlKind::Slider) {
        return false;
    }
    // Still true, since the result tells whether the id is a slider's. A NaN has to stop here:
    // clamp would let it through, as it compares neither below nor above the range.
    if (!std::isfinite(value)) {
        return true;
    }
    c->value = c->clamp(value);
    return true;
}

bool ControlPanel::setButton(int id, bool pressed)
{
    Control* c = find(id);
    if (c == nullptr || c->kind != ControlKind::Button) {
        return false;
    }
    c->pressed = pressed;
    return true;
}

double ControlPanel::snapToStep(const Control& slider, double value)
{
    double snapped = value;
    // The grid starts at the low end, not at 0. In a range of 1..10 with step 5, 9 becomes 1 +
    // round(1.6) * 5 = 11, which the clamp brings back to 10. Without a positive step the value is
    // only clamped.
    if (slider.step > 0) {
        snapped = slider.low() + std::round((value - slider.low()) / slider.step) * slider.step;
    }
    return slider.clamp(snapped);
}

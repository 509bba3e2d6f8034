#include "host/controls/control_panel.h"

#include <algorithm>
#include <cmath>

bool ControlPanel::addSlider(int id, const std::string& label, float minimum, float maximum, float step,
                             float initial)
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
    slider.value = initial;
    controls_.push_back(slider);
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
    controls_.push_back(button);
    return true;
}

int ControlPanel::sliderCount() const
{
    return static_cast<int>(std::count_if(controls_.begin(), controls_.end(),
                                          [](const Control& c) { return c.kind == ControlKind::Slider; }));
}

int ControlPanel::buttonCount() const { return static_cast<int>(controls_.size()) - sliderCount(); }

Control* ControlPanel::find(int id)
{
    for (Control& c : controls_) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

const Control* ControlPanel::findById(int id) const { return const_cast<ControlPanel*>(this)->find(id); }

const Control* ControlPanel::findByLabel(const std::string& label) const
{
    for (const Control& c : controls_) {
        if (c.label == label) {
            return &c;
        }
    }
    return nullptr;
}

bool ControlPanel::setSlider(int id, double value)
{
    Control* c = find(id);
    if (c == nullptr || c->kind != ControlKind::Slider) {
        return false;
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
    if (slider.step > 0) {
        snapped = slider.low() + std::round((value - slider.low()) / slider.step) * slider.step;
    }
    return slider.clamp(snapped);
}

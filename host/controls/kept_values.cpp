#include "host/controls/kept_values.h"

#include <vector>

namespace {

// The control `before` held that `control` is: the same id, label and
// kind, else the first of the same label and kind.
const Control* earlierSelf(const ControlPanel& before, const Control& control)
{
    const Control* same = before.findById(control.id);
    if (same != nullptr && same->label == control.label && same->kind == control.kind) {
        return same;
    }
    same = before.findByLabel(control.label);
    return same != nullptr && same->kind == control.kind ? same : nullptr;
}

}  // namespace

void keepValues(const ControlPanel& before, ControlPanel* after)
{
    // A copy of the list: setting a value changes the panel, not its order.
    const std::vector<Control> controls = after->controls();
    for (const Control& control : controls) {
        const Control* earlier = earlierSelf(before, control);
        if (earlier == nullptr) {
            continue;
        }
        if (control.kind == ControlKind::Slider) {
            after->setSlider(control.id, earlier->value);
        } else {
            after->setButton(control.id, earlier->pressed);
        }
    }
}

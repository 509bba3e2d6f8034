#pragma once
// The panel's values carried over to the panel a reloaded plug-in
// registers: each control of `after` that `before` held too, by the same
// id, label and kind (or, renumbered, by the same label and kind), takes
// its value from there, clamped to its new range; a new control keeps its
// initial value, and one that is gone is simply not there.

#include "host/controls/control_panel.h"

void keepValues(const ControlPanel& before, ControlPanel* after);

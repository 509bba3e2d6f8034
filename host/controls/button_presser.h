#pragma once
// How a script presses the plug-in's buttons. Either way the panel's state is
// set at once (ControlPanel::setButton): headless directly, in the window
// through the panel view's pressButton, the call a mouse press on the button
// makes too, so no screen position is involved.

#include "host/controls/control_panel.h"

class ButtonPresser {
public:
    virtual ~ButtonPresser() = default;
    virtual void setPressed(int controlId, bool pressed) = 0;
};

class PanelButtonPresser : public ButtonPresser {
public:
    explicit PanelButtonPresser(ControlPanel& panel) : panel_(panel) {}
    void setPressed(int controlId, bool pressed) override { panel_.setButton(controlId, pressed); }

private:
    ControlPanel& panel_;
};

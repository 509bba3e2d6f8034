#pragma once
// How a script presses the plug-in's buttons. Headless, the panel's state is
// set directly; the window instead clicks its on-screen button, through the
// GUI, as a user would.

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

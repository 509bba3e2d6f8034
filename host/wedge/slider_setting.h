#pragma once
// A slider set by the command line just before a session's first frame
// (`--set LABEL=VALUE`, and each variation of a wedge): the same as a `set`
// line put in front of the session's first line that draws a frame. It wins
// over the session's own settings before that frame (a demo's starting
// values, say); a `set` the session makes once frames are drawn wins over it.

#include <string>
#include <vector>

#include "host/controls/control_panel.h"
#include "host/session/session.h"

struct SliderSetting {
    std::string label;
    double value = 0;
    std::string text;  // the value as the host writes it: it reads back exactly
};

// "LABEL=VALUE"; the label is everything before the last '='. False with
// `error` saying what is wrong.
bool parseSliderSetting(const std::string& text, SliderSetting* setting, std::string* error);

// Every setting names a slider of `panel` and lies within its range; known
// only after the plug-in's init, and checked before the first frame.
bool checkSliderSettings(const std::vector<SliderSetting>& settings, const ControlPanel& panel, std::string* error);

// The settings as `set` commands in front of the first `edit`, `play` or
// `seek` of `session` (at its end when it has none).
void insertSliderSettings(const std::vector<SliderSetting>& settings, Session* session);

#pragma once
// --list-controls in a window: each of the panel's and the timeline's
// widgets where it was drawn, once they are laid out, for a test (or a
// script) to point at them:
//   window shows slider 3 "alpha" at 8,120 size 170x19
//   window timeline shows play at 328,690 size 50x19
//   window panel shows "plug-in 1.84 ms · 59.9 fps" at 8,697 size 170x13

#include <string>

#include "host/controls/control_panel.h"
#include "host/window/control_panel_view.h"
#include "host/window/plugin_timing_view.h"
#include "host/window/timeline_view.h"

// To stdout, in whole window pixels, the panel's controls in `panel`'s order.
void listWidgets(const ControlPanel& panel, const ControlPanelView& view, const TimelineView& timeline);

// To stdout, the plug-in's timing as it first shows.
void listPluginTiming(const PluginTimingView& timing);
// The same for a notice over the view (notice_view.h), when there is one:
//   window shows notice "reloaded libfoo.so in 84 ms"
void listNotice(const std::string& line);

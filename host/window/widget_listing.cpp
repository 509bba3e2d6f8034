/*
 * Prints where widgets were drawn, one line each, for another program to read. The rectangles are
 * those the views stored while drawing, so these functions draw and measure nothing themselves and
 * are of use only after a draw. The caller decides when each listing is due.
 */
#include "host/window/widget_listing.h"

#include <cstdio>

#include "host/text/printable_text.h"
#include "host/text/quoted_text.h"

void listWidgets(const ControlPanel& panel, const ControlPanelView& view, const TimelineView& timeline)
{
    // Whole pixels: %.0f writes no decimal point in any locale.
    for (const Control& control : panel.controls()) {
        const auto found = view.widgets().find(control.id);
        // A control the view holds no rectangle for is left out of the listing.
        if (found == view.widgets().end()) {
            continue;
        }
        const WidgetRect& r = found->second;
        std::printf("window shows %s %d %s at %.0f,%.0f size %.0fx%.0f\n",
                    control.kind == ControlKind::Slider ? "slider" : "button", control.id,
                    shownQuoted(control.label).c_str(), r.x, r.y, r.width, r.height);
    }
    const WidgetRect& copy = view.copyButton();
    const WidgetRect& line = view.cameraLine();
    // The camera line is given by its bottom right corner, not its size: at 8,40 and 170x13 it
    // prints 178,53.
    std::printf("window panel shows copy at %.0f,%.0f size %.0fx%.0f, the camera line to %.0f,%.0f\n", copy.x, copy.y,
                copy.width, copy.height, line.x + line.width, line.y + line.height);
    // The map is sorted by name, so loop comes first and step last, not the order on screen.
    for (const auto& [name, r] : timeline.widgets()) {
        std::printf("window timeline shows %s at %.0f,%.0f size %.0fx%.0f\n", name.c_str(), r.x, r.y, r.width,
                    r.height);
    }
    // Output to a pipe is buffered, so without this a waiting reader might not see the lines until
    // much later.
    std::fflush(stdout);
}

void listPluginTiming(const PluginTimingView& timing)
{
    const WidgetRect& r = timing.rect();
    std::printf("window panel shows \"%s\" at %.0f,%.0f size %.0fx%.0f\n", timing.text().c_str(), r.x, r.y, r.width,
                r.height);
    std::fflush(stdout);
}

void listNotice(const std::string& line)
{
    if (line.empty()) {
        return;
    }
    // Whole, unlike a label: the line is the host's own and one line long.
    std::printf("window shows notice %s\n", quotedText(printableText(line)).c_str());
    std::fflush(stdout);
}

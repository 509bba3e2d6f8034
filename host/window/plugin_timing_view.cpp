/*
 * Averages the plug-in's time and the frame rate over short spans and draws them as one line of
 * text. frameDrawn adds up frames and rewrites the text when a span is full; draw only paints the
 * last text made, so it shows nothing before then.
 */
#include "host/window/plugin_timing_view.h"

#include <imgui.h>

#include "host/text/number_text.h"

std::string pluginTimingText(double pluginSeconds, double framesPerSecond)
{
    return "plug-in " + decimalsText(pluginSeconds * 1000, 2) + " ms \u00b7 " + decimalsText(framesPerSecond, 1) +
           " fps";
}

void PluginTimingView::frameDrawn(double pluginSeconds, double now)
{
    if (!started_) {
        // The frames a second are counted between frames: from the first one's end on.
        started_ = true;
        since_ = now;
        return;
    }
    pluginSeconds_ += pluginSeconds;
    ++frames_;
    const double span = now - since_;
    if (span < kUpdateSeconds) {
        return;
    }
    // 15 frames in 0.25 s whose plug-in times sum to 0.0276 s read 1.84 ms and 60.0 fps. The span
    // is at least kUpdateSeconds here, so it is not 0.
    text_ = pluginTimingText(pluginSeconds_ / frames_, frames_ / span);
    since_ = now;
    pluginSeconds_ = 0;
    frames_ = 0;
}

void PluginTimingView::draw(float columnWidth, float windowHeight)
{
    if (text_.empty()) {
        return;
    }
    const ImVec2 size = ImGui::CalcTextSize(text_.c_str());
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    const ImVec2 at(padding.x, windowHeight - size.y - padding.y);
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled(ImVec2(0, at.y - padding.y / 2), ImVec2(columnWidth, windowHeight),
                        ImGui::GetColorU32(ImGuiCol_WindowBg));
    list->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text_.c_str());
    rect_ = {at.x, at.y, size.x, size.y};
}

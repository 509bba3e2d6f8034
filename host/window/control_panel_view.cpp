#include "host/window/control_panel_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/text/quoted_text.h"

namespace {

// Shows a slider's value with as many decimals as its step has.
std::string formatFor(float step)
{
    int decimals = 0;
    if (step > 0) {
        decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-6));
        decimals = decimals < 0 ? 0 : (decimals > 6 ? 6 : decimals);
    } else {
        decimals = 3;
    }
    return "%." + std::to_string(decimals) + "f";
}

WidgetRect lastItemRect()
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    return {min.x, min.y, max.x - min.x, max.y - min.y};
}

}  // namespace

float ControlPanelView::width(float windowWidth) const
{
    // In a very narrow window the view's share wins over the panel's minimum.
    const float most = std::max(1.0f, windowWidth - kMinimumViewWidth);
    return std::min(std::max(width_, kMinimumWidth), most);
}

void ControlPanelView::pressButton(int controlId, bool down) { panel_.setButton(controlId, down); }

void ControlPanelView::draw(const std::string& modelName, int frame, double time, bool playing, float windowWidth,
                            float windowHeight)
{
    widgets_.clear();
    const float columnWidth = width(windowWidth);
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(columnWidth, windowHeight), ImGuiCond_Always);
    // Only the width may be dragged; the column always fills the height.
    ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(kMinimumWidth, columnWidth), windowHeight),
                                        ImVec2(std::max(1.0f, windowWidth - kMinimumViewWidth), windowHeight));
    ImGui::SetNextWindowBgAlpha(1.0f);
    const std::string title = "model " + shownQuoted(modelName) + "###controls";
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    if (ImGui::GetWindowWidth() != columnWidth) {
        width_ = ImGui::GetWindowWidth();  // the user dragged the column's edge
    }

    ImGui::Text("t = %.3f s   frame %d   %s", time, frame, playing ? "playing" : "paused");
    if (ImGui::Button(clock_.playing() ? "Pause" : "Play")) {
        clock_.togglePlaying();
    }
    ImGui::SameLine();
    if (ImGui::Button("Rewind")) {
        clock_.rewind();
    }
    ImGui::SameLine();
    if (ImGui::Button("Step")) {
        clock_.stepOnce();
    }
    ImGui::TextDisabled("Space play/pause, R rewind, S step;\ndrag the view to orbit, wheel to zoom");
    ImGui::Separator();

    ImGui::PushItemWidth(std::max(60.0f, ImGui::GetContentRegionAvail().x * 0.55f));
    for (const Control& control : panel_.controls()) {
        ImGui::PushID(control.id);
        if (control.kind == ControlKind::Slider) {
            double value = control.value;
            const double low = control.low();
            const double high = control.high();
            const std::string format = formatFor(control.step);
            if (ImGui::SliderScalar(control.label.c_str(), ImGuiDataType_Double, &value, &low, &high,
                                    format.c_str())) {
                panel_.setSlider(control.id, ControlPanel::snapToStep(control, value));
            }
            widgets_[control.id] = lastItemRect();
        } else {
            const bool clicked = ImGui::Button(control.label.c_str());
            // Held while the mouse holds it, and in the frame of the click
            // itself, so even the shortest click is seen by the model once.
            const bool held = ImGui::IsItemActive() || clicked;
            bool& wasHeld = mouseHeld_[control.id];
            if (held != wasHeld) {
                wasHeld = held;
                pressButton(control.id, held);
            }
            widgets_[control.id] = lastItemRect();
        }
        ImGui::PopID();
    }
    ImGui::PopItemWidth();
    ImGui::End();
}

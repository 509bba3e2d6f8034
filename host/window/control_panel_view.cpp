#include "host/window/control_panel_view.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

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

void ControlPanelView::draw(const std::string& modelName, int frame, double time)
{
    widgets_.clear();
    ImGui::SetNextWindowPos(ImVec2(6, 6), ImGuiCond_FirstUseEver);
    // See-through, so the view behind the panel stays visible.
    ImGui::SetNextWindowBgAlpha(0.7f);
    const std::string title = "model \"" + modelName + "\"###controls";
    ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize);

    if (ImGui::Button(clock_.playing() ? "Pause" : "Play")) {
        clock_.togglePlaying();
    }
    ImGui::SameLine();
    if (ImGui::Button("Rewind")) {
        clock_.rewind();
    }
    ImGui::SameLine();
    ImGui::Text("t = %.3f s  frame %d", time, frame);
    ImGui::TextDisabled("Space play/pause, R rewind,\ndrag to orbit, wheel to zoom");
    ImGui::Separator();

    ImGui::PushItemWidth(130);
    for (const Control& control : panel_.controls()) {
        ImGui::PushID(control.id);
        if (control.kind == ControlKind::Slider) {
            double value = control.value;
            const double low = std::fmin(control.minimum, control.maximum);
            const double high = std::fmax(control.minimum, control.maximum);
            const std::string format = formatFor(control.step);
            if (ImGui::SliderScalar(control.label.c_str(), ImGuiDataType_Double, &value, &low, &high,
                                    format.c_str())) {
                panel_.setSlider(control.id, ControlPanel::snapToStep(control, value));
            }
            widgets_[control.id] = lastItemRect();
        } else {
            const bool clicked = ImGui::Button(control.label.c_str());
            // Pressed while held down, and in the frame of the click itself,
            // so even the shortest click is seen by the model at least once.
            panel_.setButton(control.id, ImGui::IsItemActive() || clicked);
            widgets_[control.id] = lastItemRect();
        }
        ImGui::PopID();
    }
    ImGui::PopItemWidth();
    ImGui::End();
}

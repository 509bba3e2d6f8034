#include "host/window/control_panel_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/text/number_parser.h"
#include "host/text/number_text.h"
#include "host/text/quoted_text.h"
#include "host/window/window_help.h"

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

double ControlPanelView::keptAsTyped(const Control& slider, double value)
{
    // The step and the range are single precision (0.01f is 0.0099999998):
    // their multiples miss the decimals a user types, so the slider's steps
    // are taken as the decimals the plug-in wrote (0.01), and a value on one
    // of them is kept as typed.
    const auto decimal = [](float number) {
        double exact = number;
        parseReal(numberText(number), &exact);
        return exact;
    };
    const auto places = [](float number) {
        const std::string text = numberText(number);
        const std::size_t point = text.find('.');
        return point == std::string::npos || text.find('e') != std::string::npos
                   ? 0
                   : static_cast<int>(text.size() - point - 1);
    };
    const double step = decimal(slider.step);
    if (!(step > 0) || !std::isfinite(value)) {
        return ControlPanel::snapToStep(slider, value);
    }
    const double low = decimal(slider.low());
    const double high = decimal(slider.high());
    const double snapped = low + std::round((value - low) / step) * step;
    double kept = snapped;
    parseReal(decimalsText(snapped, std::max(places(slider.step), places(slider.low()))), &kept);
    return std::min(std::max(kept, low), high);
}

void ControlPanelView::pressButton(int controlId, bool down)
{
    panel_.setButton(controlId, down);
    const Control* control = panel_.findById(controlId);
    if (down && control != nullptr && ImGui::GetCurrentContext() != nullptr) {
        lastPressed_ = control->label;
        lastPressedAt_ = ImGui::GetTime();
    }
}

void ControlPanelView::drawCameraLine(const std::string& camera)
{
    // The button first, so that however long the view's value it stays in
    // the column; the value after it wraps at its commas as well as its
    // blank, the button copying it whole.
    if (ImGui::SmallButton("Copy")) {
        ImGui::SetClipboardText(camera.c_str());
    }
    copyButton_ = lastItemRect();
    ImGui::SameLine();
    std::string shown;
    for (const char c : camera) {
        shown += c == ',' ? std::string(", ") : std::string(1, c);
    }
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(shown.c_str());
    ImGui::PopTextWrapPos();
    cameraLine_ = lastItemRect();
}

void ControlPanelView::draw(const std::string& modelName, const std::string& camera, float windowWidth,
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

    static const std::string help = windowInputHelp();
    ImGui::PushTextWrapPos(0.0f);  // at the column's edge
    ImGui::TextDisabled("%s", help.c_str());
    ImGui::PopTextWrapPos();
    drawCameraLine(camera);
    ImGui::Separator();

    ImGui::PushItemWidth(std::max(60.0f, ImGui::GetContentRegionAvail().x * 0.55f));
    for (const Control& control : panel_.controls()) {
        ImGui::PushID(control.id);
        if (control.kind == ControlKind::Slider) {
            double value = control.value;
            const double low = control.low();
            const double high = control.high();
            const std::string format = formatFor(control.step);
            if (ImGui::SliderScalar(control.label.c_str(), ImGuiDataType_Double, &value, &low, &high, format.c_str())) {
                act_(UserAction::setSlider(control.id, keptAsTyped(control, value)));
            }
            widgets_[control.id] = lastItemRect();
        } else {
            // Drawn pressed while it counts as pressed, a session's press too.
            const bool shownDown = control.pressed;
            if (shownDown) {
                ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
            }
            const bool clicked = ImGui::Button(control.label.c_str());
            if (shownDown) {
                ImGui::PopStyleColor();
            }
            // Held while the mouse holds it, and in the frame of the click
            // itself, so even the shortest click is seen by the model once.
            const bool held = ImGui::IsItemActive() || clicked;
            bool& wasHeld = mouseHeld_[control.id];
            if (held != wasHeld) {
                wasHeld = held;
                act_(UserAction::button(control.id, held));
            }
            widgets_[control.id] = lastItemRect();
        }
        ImGui::PopID();
    }
    ImGui::PopItemWidth();
    feedback_.clear();
    if (!lastPressed_.empty() && ImGui::GetTime() - lastPressedAt_ < kFeedbackSeconds) {
        feedback_ = "pressed " + shownQuoted(lastPressed_);
        ImGui::TextColored(ImVec4(0.4f, 1.0f, 0.4f, 1.0f), "%s", feedback_.c_str());
    }
    ImGui::End();
}

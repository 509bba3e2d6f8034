#include "host/window/timeline_view.h"

#include <imgui.h>

#include <algorithm>

namespace {

WidgetRect lastItem()
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    return {min.x, min.y, max.x - min.x, max.y - min.y};
}

}  // namespace

void TimelineView::frameDrawn(long long frame)
{
    if (!looping_) {
        loopEnd_ = std::max(loopEnd_, frame);
    }
}

bool TimelineView::wrapsAfter(long long frame) const
{
    return looping_ && clock_.playing() && loopEnd_ > 0 && frame >= loopEnd_;
}

void TimelineView::draw(long long frame, double time, float left, float windowWidth, float windowHeight)
{
    widgets_.clear();
    ImGui::SetNextWindowPos(ImVec2(left, std::max(0.0f, windowHeight - kHeight)), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, windowWidth - left), kHeight), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(1.0f);
    ImGui::Begin("###timeline", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    // A fixed width, so the buttons after it stay put as it flips.
    if (ImGui::Button(clock_.playing() ? "Pause" : "Play", ImVec2(50, 0))) {
        clock_.togglePlaying();
    }
    widgets_["play"] = lastItem();
    ImGui::SameLine();
    if (ImGui::Button("Rewind")) {
        clock_.rewind();
    }
    widgets_["rewind"] = lastItem();
    ImGui::SameLine();
    if (ImGui::Button("Step")) {
        clock_.stepOnce();
    }
    widgets_["step"] = lastItem();
    ImGui::SameLine();
    ImGui::Checkbox("Loop", &looping_);
    widgets_["loop"] = lastItem();
    ImGui::SameLine();
    ImGui::Text("frame %lld   t = %.3f s", frame, time);
    ImGui::End();
}

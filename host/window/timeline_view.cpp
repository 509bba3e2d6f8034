#include "host/window/timeline_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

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
    furthest_ = std::max(furthest_, frame);
    if (!looping_) {
        loopEnd_ = std::max(loopEnd_, frame);
    }
}

bool TimelineView::wrapsAfter(long long frame) const
{
    return looping_ && clock_.playing() && loopEnd_ > 0 && frame >= loopEnd_;
}

long long TimelineView::scrubFrameAt(double x, double barX, double barWidth, long long span)
{
    if (barWidth <= 0 || span <= 0) {
        return 0;
    }
    const double fraction = std::clamp((x - barX) / barWidth, 0.0, 1.0);
    return std::llround(fraction * static_cast<double>(span));
}

void TimelineView::draw(long long frame, double time, float left, float windowWidth, float windowHeight, bool canSeek)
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
        act_(UserAction::of(UserAction::Kind::TogglePlaying));
    }
    widgets_["play"] = lastItem();
    ImGui::SameLine();
    if (ImGui::Button("Rewind")) {
        act_(UserAction::of(UserAction::Kind::Rewind));
    }
    widgets_["rewind"] = lastItem();
    ImGui::SameLine();
    if (ImGui::Button("Step")) {
        act_(UserAction::of(UserAction::Kind::Step));
    }
    widgets_["step"] = lastItem();
    ImGui::SameLine();
    ImGui::Checkbox("Loop", &looping_);
    widgets_["loop"] = lastItem();
    ImGui::SameLine();
    // Room kept for the readout at its widest likely, so the bar stays put
    // as the numbers grow.
    const float readout = ImGui::CalcTextSize("frame 0000000   t = 00000.000 s").x;
    const float barWidth = std::max(20.0f,
                                    ImGui::GetContentRegionAvail().x - readout - ImGui::GetStyle().ItemSpacing.x);
    const ImVec2 barMin = ImGui::GetCursorScreenPos();
    const ImVec2 barSize(barWidth, ImGui::GetFrameHeight());
    ImGui::BeginDisabled(!canSeek);
    ImGui::InvisibleButton("##scrub", barSize);
    ImGui::EndDisabled();
    widgets_["scrub"] = lastItem();
    if (canSeek && ImGui::IsItemActive()) {
        const long long at = scrubFrameAt(ImGui::GetIO().MousePos.x, barMin.x, barSize.x, furthest_);
        // A press always seeks; a drag only once it reaches another frame.
        if (ImGui::IsItemActivated() || at != lastAsked_) {
            act_(UserAction::seek(at));
            lastAsked_ = at;
        }
    } else {
        lastAsked_ = -1;
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 barMax(barMin.x + barSize.x, barMin.y + barSize.y);
    draw->AddRectFilled(barMin, barMax, ImGui::GetColorU32(ImGuiCol_FrameBg));
    const float shown = furthest_ > 0
                            ? static_cast<float>(std::clamp(frame, 0LL, furthest_)) / static_cast<float>(furthest_)
                            : 0.0f;
    const float markerX = barMin.x + shown * barSize.x;
    draw->AddRectFilled(barMin, ImVec2(markerX, barMax.y), ImGui::GetColorU32(ImGuiCol_FrameBgActive));
    draw->AddRectFilled(ImVec2(markerX - 2, barMin.y), ImVec2(markerX + 2, barMax.y),
                        ImGui::GetColorU32(canSeek ? ImGuiCol_SliderGrabActive : ImGuiCol_TextDisabled));
    ImGui::SameLine();
    ImGui::Text("frame %lld   t = %.3f s", frame, time);
    ImGui::End();
}

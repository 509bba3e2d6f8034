/*
 * Draws the playback controls and the scrub bar, and keeps the two extents they depend on: the
 * latest frame drawn and the step count at which a loop ends. frameDrawn updates both and should
 * come before draw, which scales the bar by the latest frame. Buttons and seeks go out through
 * act_ and change nothing here, while the Loop box flips looping_ directly. wrapsAfter only
 * answers whether the loop's end is reached; the caller does the rewind.
 */
#include "host/window/timeline_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

WidgetRect lastItem()
{
    // Dear ImGui keeps only the last item's rectangle, so this must be called straight after the
    // widget it measures.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    return {min.x, min.y, max.x - min.x, max.y - min.y};
}

}  // namespace

void TimelineView::frameDrawn(long long frame, long long clockSteps)
{
    latest_ = std::max(latest_, frame);
    // The end stays fixed while looping. With Loop turned on at 120 steps, wrapsAfter is true from
    // 120 on, and turning Loop off lets the end grow again.
    if (!looping_) {
        loopEnd_ = std::max(loopEnd_, clockSteps);
    }
}

bool TimelineView::wrapsAfter(long long clockSteps) const
{
    return looping_ && clock_.playing() && loopEnd_ > 0 && clockSteps >= loopEnd_;
}

std::string TimelineView::readout(const Shown& shown)
{
    char text[96];
    if (shown.soughtTo >= 0) {
        std::snprintf(text, sizeof text, "frame %lld (seek %lld)   t = %.3f s", shown.frame, shown.soughtTo,
                      shown.time);
    } else {
        std::snprintf(text, sizeof text, "frame %lld   t = %.3f s", shown.frame, shown.time);
    }
    return text;
}

long long TimelineView::scrubFrameAt(double x, double barX, double barWidth, long long span)
{
    if (barWidth <= 0 || span <= 0) {
        return 0;
    }
    // A pointer left or right of the bar gives the first or last frame. At x 150 on a bar from
    // 100, 200 wide with span 10, the fraction is 0.25 and 2.5 rounds to frame 3.
    const double fraction = std::clamp((x - barX) / barWidth, 0.0, 1.0);
    return std::llround(fraction * static_cast<double>(span));
}

void TimelineView::draw(const Shown& shown, float left, float windowWidth, float windowHeight, bool canSeek)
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
    const float readoutWidth = ImGui::CalcTextSize("frame 0000000   t = 00000.000 s").x;
    // The 20 pixel floor keeps the bar wide enough to press in a narrow window, at the price of
    // pushing the readout past the edge.
    const float barWidth = std::max(20.0f,
                                    ImGui::GetContentRegionAvail().x - readoutWidth - ImGui::GetStyle().ItemSpacing.x);
    const ImVec2 barMin = ImGui::GetCursorScreenPos();
    const ImVec2 barSize(barWidth, ImGui::GetFrameHeight());
    ImGui::BeginDisabled(!canSeek);
    ImGui::InvisibleButton("##scrub", barSize);
    ImGui::EndDisabled();
    widgets_["scrub"] = lastItem();
    // The span is held while the bar is pressed: frames drawn meanwhile
    // move no frame from under the pointer.
    if (canSeek && ImGui::IsItemActive()) {
        // The first frame of a press fixes the span. If it grew from 100 to 102 under a pointer
        // resting at the middle, the frame there would go from 50 to 51 and ask for a seek nobody
        // made.
        pressSpan_ = pressSpan_ < 0 ? latest_ : pressSpan_;
        const long long at = scrubFrameAt(ImGui::GetIO().MousePos.x, barMin.x, barSize.x, pressSpan_);
        // A press always seeks; a drag only once it reaches another frame.
        if (ImGui::IsItemActivated() || at != lastAsked_) {
            act_(UserAction::seek(at));
            lastAsked_ = at;
        }
    } else {
        // Forgets the press, so that the next one takes the latest span afresh.
        pressSpan_ = -1;
        lastAsked_ = -1;
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 barMax(barMin.x + barSize.x, barMin.y + barSize.y);
    draw->AddRectFilled(barMin, barMax, ImGui::GetColorU32(ImGuiCol_FrameBg));
    // The marker stands at the frame whose picture is shown: a seek's, the
    // frame it shows again.
    const long long span = pressSpan_ >= 0 ? pressSpan_ : latest_;
    const long long frame = shown.soughtTo >= 0 ? shown.soughtTo : shown.frame;
    // The clamp is needed as the shown frame can pass a held span, and span 0 puts the marker at
    // the left end. Frame 50 of 200 on a bar 400 wide stands 100 from its left.
    const float along = span > 0 ? static_cast<float>(std::clamp(frame, 0LL, span)) / static_cast<float>(span) : 0.0f;
    const float markerX = barMin.x + along * barSize.x;
    draw->AddRectFilled(barMin, ImVec2(markerX, barMax.y), ImGui::GetColorU32(ImGuiCol_FrameBgActive));
    draw->AddRectFilled(ImVec2(markerX - 2, barMin.y), ImVec2(markerX + 2, barMax.y),
                        ImGui::GetColorU32(canSeek ? ImGuiCol_SliderGrabActive : ImGuiCol_TextDisabled));
    ImGui::SameLine();
    ImGui::TextUnformatted(readout(shown).c_str());
    ImGui::End();
}

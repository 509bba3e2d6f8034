/*
 * Keeps one line of text and draws it as a small window that takes no input. show replaces the
 * line and resets its state, draw paints it until its time is up, and takeUnlisted hands it out
 * once after a draw has marked it drawn.
 */
#include "host/window/notice_view.h"

#include <imgui.h>

#include <algorithm>

void NoticeView::show(const std::string& line, bool problem)
{
    line_ = line;
    problem_ = problem;
    drawn_ = false;
    listed_ = false;
    shownAt_ = std::chrono::steady_clock::now();
}

void NoticeView::draw(float left, float width)
{
    if (line_.empty() || (!problem_ && std::chrono::steady_clock::now() - shownAt_ > kShown)) {
        return;
    }
    constexpr float kMargin = 8;
    ImGui::SetNextWindowPos(ImVec2(left + kMargin, kMargin));
    // For a width of 300 the window may grow to 284 and the text wraps at 268; the floor of 40
    // keeps both positive in a very narrow view.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(std::max(width - 2 * kMargin, 40.0f), 400));
    ImGui::SetNextWindowBgAlpha(0.75f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##notice", nullptr, flags)) {
        const ImVec4 colour = problem_ ? ImVec4(1.0f, 0.55f, 0.45f, 1.0f) : ImVec4(0.6f, 1.0f, 0.6f, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        ImGui::PushTextWrapPos(std::max(width - 4 * kMargin, 40.0f));
        ImGui::TextUnformatted(line_.c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
    ImGui::End();
    drawn_ = true;
}

std::string NoticeView::takeUnlisted()
{
    if (listed_ || !drawn_) {
        return "";
    }
    listed_ = true;
    return line_;
}

// The window's panel column driven through Dear ImGui's own input, with no
// window and no drawing: the mouse drags the column's edge and presses a
// button, and a session's press takes the same path as the mouse's.

#include "host/window/control_panel_view.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace {

class PanelView : public ::testing::Test {
protected:
    static constexpr float kWindowWidth = 1280;
    static constexpr float kWindowHeight = 720;

    void SetUp() override
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kWindowWidth, kWindowHeight);
        io.DeltaTime = 1.0f / 60.0f;
        // Edges resize only where the back end can show a resize cursor, as GLFW's can.
        io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        panel_.addSlider(3, "alpha", 0, 10, 0.5f, 1);
        panel_.addButton(4, "go");
        frame(-1, -1, false);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One GUI frame with the mouse at (x, y), held down or not.
    void frame(float x, float y, bool down)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        view_.draw("probe", 0, 0.0, false, kWindowWidth, kWindowHeight);
        ImGui::Render();
    }

    ControlPanel panel_;
    AnimationClock clock_;
    ControlPanelView view_{panel_, clock_};
};

TEST_F(PanelView, TheColumnKeepsItsWidthWithinTheWindow)
{
    EXPECT_EQ(view_.width(1280), ControlPanelView::kDefaultWidth);
    EXPECT_EQ(view_.width(320), 320 - ControlPanelView::kMinimumViewWidth) << "the view keeps its share";
    EXPECT_GT(view_.width(60), 0);
}

TEST_F(PanelView, DraggingTheColumnsRightEdgeWidensIt)
{
    const float edge = view_.width(kWindowWidth);
    frame(edge - 1, 400, false);
    frame(edge - 1, 400, true);
    for (float x = edge; x <= edge + 100; x += 10) {
        frame(x, 400, true);
    }
    frame(edge + 100, 400, false);
    EXPECT_NEAR(view_.width(kWindowWidth), edge + 100, 2);
    // And it never takes the whole window.
    frame(edge + 99, 400, true);
    frame(kWindowWidth, 400, true);
    frame(kWindowWidth, 400, false);
    EXPECT_LE(view_.width(kWindowWidth), kWindowWidth - ControlPanelView::kMinimumViewWidth);
}

TEST_F(PanelView, AMousePressAndASessionsPressReachTheButtonAlike)
{
    frame(-1, -1, false);
    ASSERT_EQ(view_.widgets().count(4), 1u);
    const WidgetRect go = view_.widgets().at(4);
    const float x = go.x + go.width / 2, y = go.y + go.height / 2;
    frame(x, y, false);
    frame(x, y, true);
    EXPECT_TRUE(panel_.findById(4)->pressed) << "held by the mouse";
    frame(x, y, false);
    frame(x, y, false);
    EXPECT_FALSE(panel_.findById(4)->pressed) << "let go";

    view_.pressButton(4, true);  // what a session's press does
    frame(-1, -1, false);
    frame(-1, -1, false);
    EXPECT_TRUE(panel_.findById(4)->pressed) << "the idle mouse must not undo a scripted press";
    view_.pressButton(4, false);
    EXPECT_FALSE(panel_.findById(4)->pressed);
}

}  // namespace

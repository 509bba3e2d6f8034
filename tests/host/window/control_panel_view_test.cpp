// The window's panel column and its timeline driven through Dear ImGui's
// own input, with no window and no drawing: the mouse drags the column's
// edge and presses a button, a session's press takes the same path as the
// mouse's, a typed slider value is kept as typed, and the timeline's
// buttons move the clock, and its scrub bar asks for seeks. What the views
// hand on is applied as the host applies it (apply_action.h).

#include "host/controls/apply_action.h"
#include "host/window/control_panel_view.h"
#include "host/window/timeline_view.h"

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
        io.KeyMap[ImGuiKey_Enter] = kEnter;
        // Edges resize only where the back end can show a resize cursor, as GLFW's can.
        io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        presser_.view = &view_;
        panel_.addSlider(3, "alpha", 0, 10, 0.5f, 1);
        panel_.addButton(4, "go");
        // As the model registers "unit force": a single-precision step.
        panel_.addSlider(5, "force", 1.0f, 3.0f, 0.01f, 1.0f);
        frame(-1, -1, false);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    static constexpr int kEnter = 300;

    // One GUI frame with the mouse at (x, y), held down or not, with Ctrl
    // held or not, and `typed` arriving as text.
    void frame(float x, float y, bool down, bool ctrl = false, const std::string& typed = "", bool enter = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
        io.KeyCtrl = ctrl;
        io.KeysDown[kEnter] = enter;
        for (char c : typed) {
            io.AddInputCharacter(static_cast<unsigned>(c));
        }
        ImGui::NewFrame();
        view_.draw("probe", "--camera 0,15,10,0,0,0", kWindowWidth, kWindowHeight);
        timeline_.draw(shown_, view_.width(kWindowWidth), kWindowWidth, kWindowHeight, canSeek_);
        ImGui::Render();
    }

    // A click in the middle of `r`, over three frames.
    void click(const WidgetRect& r)
    {
        const float x = r.x + r.width / 2, y = r.y + r.height / 2;
        frame(x, y, false);
        frame(x, y, true);
        frame(x, y, false);
    }

    // As in the window: a press the host applies goes down through the view.
    struct PressThroughView : ButtonPresser {
        ControlPanelView* view = nullptr;
        void setPressed(int controlId, bool pressed) override { view->pressButton(controlId, pressed); }
    };

    ControlPanel panel_;
    AnimationClock clock_;
    Camera camera_;
    PressThroughView presser_;
    ActionTargets targets_{panel_, clock_, presser_, camera_};
    const ActionSink act_ = [this](const UserAction& action) { applyAction(action, targets_); };
    ControlPanelView view_{panel_, act_};
    TimelineView timeline_{clock_, act_};
    TimelineView::Shown shown_;  // the frame the timeline shows
    bool canSeek_ = true;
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

// Ctrl+click a slider, type a value, Enter: the panel holds the value typed,
// not the nearest multiple of the float step (1 + 150 * 0.01f is
// 2.49999997), and a value between steps still goes to the nearest step.
TEST_F(PanelView, ATypedSliderValueIsKeptExactlyAsTyped)
{
    struct Typed {
        const char* text;
        double expected;
    };
    for (const Typed& typed : {Typed{"2.5", 2.5}, Typed{"1.07", 1.07}, Typed{"2.999", 3.0}, Typed{"9", 3.0}}) {
        frame(-1, -1, false);
        const WidgetRect force = view_.widgets().at(5);
        const float x = force.x + force.width / 2, y = force.y + force.height / 2;
        frame(x, y, false, true);
        frame(x, y, true, true);
        frame(x, y, false, true);
        frame(x, y, false, false, typed.text);
        frame(x, y, false, false, "", true);
        frame(x, y, false);
        EXPECT_EQ(panel_.findById(5)->value, typed.expected) << typed.text;
    }
}

TEST_F(PanelView, APressedButtonIsNamedUnderTheButtonsForAWhile)
{
    frame(-1, -1, false);
    EXPECT_EQ(view_.feedback(), "");
    click(view_.widgets().at(4));
    EXPECT_EQ(view_.feedback(), "pressed \"go\"") << "a mouse press";
    ImGui::GetIO().DeltaTime = static_cast<float>(ControlPanelView::kFeedbackSeconds);
    frame(-1, -1, false);
    frame(-1, -1, false);
    EXPECT_EQ(view_.feedback(), "") << "it fades";
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    view_.pressButton(4, true);  // a session's press
    frame(-1, -1, false);
    EXPECT_EQ(view_.feedback(), "pressed \"go\"");
}

TEST_F(PanelView, TheTimelinesButtonsMoveTheClock)
{
    frame(-1, -1, false);
    const std::map<std::string, WidgetRect> buttons = timeline_.widgets();
    ASSERT_EQ(buttons.size(), 5u);
    for (const auto& [name, r] : buttons) {
        EXPECT_GE(r.x, view_.width(kWindowWidth)) << name << " is right of the panel";
        EXPECT_GE(r.y, kWindowHeight - TimelineView::kHeight) << name << " is under the view";
    }
    clock_.tick();  // time 0 drawn
    click(buttons.at("step"));
    clock_.tick();
    clock_.tick();
    EXPECT_EQ(clock_.time(), clock_.step()) << "Step takes one step, and only one";
    click(buttons.at("play"));
    EXPECT_TRUE(clock_.playing());
    click(buttons.at("rewind"));
    EXPECT_EQ(clock_.time(), 0.0);
    click(buttons.at("loop"));
    EXPECT_TRUE(timeline_.looping());
}

// With Loop on, playing past the furthest frame reached before starts
// again; turned off, playing goes on.
// A press on the bar seeks to the frame under the pointer; a drag seeks
// once a frame, only when it reaches another frame; a held pointer that
// stays put asks nothing more; while a session runs the bar asks nothing.
TEST_F(PanelView, TheScrubBarSeeksOnceAFrameToTheFrameUnderThePointer)
{
    for (long long f = 0; f <= 200; ++f) {
        timeline_.frameDrawn(f, f / 2);  // the bar spans frame numbers, not the clock's steps
    }
    frame(-1, -1, false);
    const WidgetRect bar = timeline_.widgets().at("scrub");
    ASSERT_GT(bar.width, 100) << "the bar takes the room the buttons and readout leave";
    const float y = bar.y + bar.height / 2;
    const auto at = [&bar](double fraction) { return bar.x + static_cast<float>(fraction) * bar.width; };

    canSeek_ = false;
    frame(at(0.5), y, false);
    frame(at(0.5), y, true);
    frame(at(0.5), y, false);
    EXPECT_EQ(takeSeek(targets_), -1) << "no seek while the session runs";
    canSeek_ = true;

    frame(at(0.25), y, false);
    frame(at(0.25), y, true);
    EXPECT_EQ(takeSeek(targets_), 50);
    EXPECT_EQ(takeSeek(targets_), -1) << "taken once";
    frame(at(0.25), y, true);
    EXPECT_EQ(takeSeek(targets_), -1) << "held still: nothing more";
    for (long long f = 201; f <= 400; ++f) {
        timeline_.frameDrawn(f, 0);
    }
    frame(at(0.3), y, true);
    frame(at(0.75), y, true);
    EXPECT_EQ(takeSeek(targets_), 150) << "two moves in frames not taken: the latest; the span held while pressed";
    frame(at(2.0), y, true);
    EXPECT_EQ(takeSeek(targets_), 200) << "dragged past the end: the furthest frame";
    frame(at(2.0), y, false);
    frame(at(0.75), y, false);
    EXPECT_EQ(takeSeek(targets_), -1) << "released: the pointer passing over asks nothing";
    frame(at(0.375), y, true);
    EXPECT_EQ(takeSeek(targets_), 150)
        << "a new press on the frame last asked for seeks again, the span now the frames drawn since";
}

TEST(Timeline, TheScrubBarMapsThePointerToTheNearestFrameWithinItsSpan)
{
    struct Case {
        double x;
        long long span;
        long long frame;
    };
    // A bar from x 100, 400 wide.
    for (const Case& c :
         {Case{100, 120, 0}, Case{500, 120, 120}, Case{200, 120, 30}, Case{201, 120, 30}, Case{202, 120, 31},
          Case{50, 120, 0}, Case{900, 120, 120}, Case{300, 0, 0}, Case{300, 3, 2}}) {
        EXPECT_EQ(TimelineView::scrubFrameAt(c.x, 100, 400, c.span), c.frame) << "x " << c.x << " span " << c.span;
    }
    EXPECT_EQ(TimelineView::scrubFrameAt(300, 100, 0, 50), 0) << "a bar with no width";
}

TEST(Timeline, LoopsOverTheFramesReachedBeforeItWasTurnedOn)
{
    AnimationClock clock;
    const ActionSink none = [](const UserAction&) {};
    TimelineView timeline(clock, none);
    // Frames numbered on past the clock's steps: the loop is the clock's.
    for (long long frame = 0; frame <= 30; ++frame) {
        timeline.frameDrawn(frame + 100, frame);
    }
    clock.play();
    EXPECT_FALSE(timeline.wrapsAfter(30)) << "Loop is off";
    timeline.toggleLooping();
    timeline.frameDrawn(145, 45);  // not the loop's end: reached while looping
    EXPECT_FALSE(timeline.wrapsAfter(29));
    EXPECT_TRUE(timeline.wrapsAfter(30));
    clock.pause();
    EXPECT_FALSE(timeline.wrapsAfter(30)) << "paused at the end stays there";
}

}  // namespace

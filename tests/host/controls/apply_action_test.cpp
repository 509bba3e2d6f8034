// The one application of an action, for a session's steps and the window's
// keys, widgets and mouse alike: each kind acts on what it names and on
// nothing else, presses go through the presser (the window's panel view),
// and a seek is kept for the frame that draws it.

#include "host/controls/apply_action.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class Presses : public ButtonPresser {
public:
    explicit Presses(ControlPanel& panel) : panel_(panel) {}
    void setPressed(int controlId, bool pressed) override
    {
        seen.emplace_back(controlId, pressed);
        panel_.setButton(controlId, pressed);
    }
    std::vector<std::pair<int, bool>> seen;

private:
    ControlPanel& panel_;
};

class ApplyAction : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_.addSlider(3, "alpha", 0, 10, 0.5f, 1);
        panel_.addButton(4, "go");
        clock_.tick();  // time 0 drawn: a step or play moves the next tick
    }

    // The clock's time after one more frame.
    double afterATick()
    {
        clock_.tick();
        return clock_.time();
    }

    ControlPanel panel_;
    AnimationClock clock_;
    Presses presses_{panel_};
    Camera camera_;
    ActionTargets targets_{panel_, clock_, presses_, camera_};
};

TEST_F(ApplyAction, TheSlidersAndButtonsChangeThroughThePanelAndThePresser)
{
    applyAction(UserAction::setSlider(3, 6.5), targets_);
    EXPECT_EQ(panel_.findById(3)->value, 6.5);
    applyAction(UserAction::button(4, true), targets_);
    EXPECT_TRUE(panel_.findById(4)->pressed);
    applyAction(UserAction::button(4, false), targets_);
    EXPECT_FALSE(panel_.findById(4)->pressed);
    const std::vector<std::pair<int, bool>> expected = {{4, true}, {4, false}};
    EXPECT_EQ(presses_.seen, expected) << "every press and release through the presser, in order";
    EXPECT_FALSE(clock_.playing());
    EXPECT_EQ(targets_.seekTo, -1);
}

TEST_F(ApplyAction, TheClocksActionsMoveTheClockAsItsOwnCallsDo)
{
    applyAction(UserAction::of(UserAction::Kind::Step), targets_);
    EXPECT_EQ(afterATick(), clock_.step()) << "a step";
    EXPECT_EQ(afterATick(), clock_.step()) << "only one";
    applyAction(UserAction::of(UserAction::Kind::Play), targets_);
    EXPECT_TRUE(clock_.playing());
    applyAction(UserAction::of(UserAction::Kind::TogglePlaying), targets_);
    EXPECT_FALSE(clock_.playing());
    applyAction(UserAction::of(UserAction::Kind::TogglePlaying), targets_);
    EXPECT_TRUE(clock_.playing());
    applyAction(UserAction::of(UserAction::Kind::Pause), targets_);
    EXPECT_FALSE(clock_.playing());
    applyAction(UserAction::of(UserAction::Kind::Rewind), targets_);
    EXPECT_EQ(afterATick(), 0.0) << "back to 0, drawn first";
    EXPECT_EQ(panel_.findById(3)->value, 1.0) << "the clock's actions leave the panel";
    EXPECT_TRUE(presses_.seen.empty());
}

TEST_F(ApplyAction, ACameraActionSetsTheViewAndASeekWaitsForItsFrame)
{
    const Camera view(30, 20, 12, {1, 2, 3});
    applyAction(UserAction::view(view), targets_);
    EXPECT_EQ(camera_.yawDegrees, 30);
    EXPECT_EQ(camera_.pitchDegrees, 20);
    EXPECT_EQ(camera_.distance, 12);
    EXPECT_EQ(camera_.target, view.target);

    EXPECT_EQ(takeSeek(targets_), -1) << "none asked for";
    applyAction(UserAction::seek(40), targets_);
    applyAction(UserAction::seek(25), targets_);
    EXPECT_EQ(clock_.time(), 0.0) << "a seek moves nothing itself: the frame drawn replays to it";
    EXPECT_EQ(takeSeek(targets_), 25) << "the latest";
    EXPECT_EQ(takeSeek(targets_), -1) << "taken once";
    applyAction(UserAction::seek(0), targets_);
    EXPECT_EQ(takeSeek(targets_), 0) << "frame 0 is a seek too";
}

}  // namespace

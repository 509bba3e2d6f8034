#include "host/abi/host_callbacks.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a plug-in's patchControl receives, kept for the test to call.
struct Received {
    AnyHostFn reserved[5] = {};  // arguments 1, 4, 6, 9, 10
    AddSliderFn addSlider = nullptr;
    AddButtonFn addButton = nullptr;
    GetSliderValueFn sliderValue = nullptr;
    GetButtonStateFn buttonState = nullptr;
    GetAnimationTimeFn animationTime = nullptr;
} received;

// Sorts the ten arguments by kind: 1, 4, 6, 9 and 10 go to the reserved array in that order, and
// 2, 3, 5, 7 and 8 to the named members. The braces fill members in the order they are declared,
// so the two lists must be changed together.
void recordingPatchControl(AnyHostFn a1, AddSliderFn a2, AddButtonFn a3, AnyHostFn a4, GetSliderValueFn a5,
                           AnyHostFn a6, GetButtonStateFn a7, GetAnimationTimeFn a8, AnyHostFn a9, AnyHostFn a10)
{
    received = Received{{a1, a4, a6, a9, a10}, a2, a3, a5, a7, a8};
}

class HostCallbacksTest : public ::testing::Test {
protected:
    // The monitor's reports land in reports_, which is declared before monitor_ and so exists
    // before it and outlives it.
    HostCallbacksTest() : monitor_([this](const std::string& line) { reports_.push_back(line); })
    {
        // The state holds plain pointers to the fixture's own members. binding_ is declared last,
        // so it is destroyed first, while all that it refers to still exists.
        state_.panel = &panel_;
        state_.clock = &clock_;
        state_.monitor = &monitor_;
        state_.modelId = 7;
        state_.inInit = true;  // as while the plug-in's init runs
        binding_ = std::make_unique<CallbackBinding>(state_);
        patchHostCallbacks(recordingPatchControl);
    }

    ControlPanel panel_;
    AnimationClock clock_{0.5};
    std::vector<std::string> reports_;
    BoundaryMonitor monitor_;
    CallbackState state_;
    std::unique_ptr<CallbackBinding> binding_;
};

TEST_F(HostCallbacksTest, RegistersAndReadsControlsByIdAndAnswersTheClock)
{
    received.addSlider(15, "start(X)", -5.0f, 5.0f, 0.01f, 1.5f);
    received.addButton(26, "save", 0);
    ASSERT_EQ(panel_.controls().size(), 2u);
    // The step goes in as a float, so it is compared with 0.01f; the double 0.01 is a slightly
    // different number. The slider values used below, 1.5 and -2.25, are exact in both types.
    EXPECT_EQ(panel_.controls()[0].step, 0.01f);

    EXPECT_EQ(received.sliderValue(7, 15), 1.5);
    panel_.setSlider(15, -2.25);
    EXPECT_EQ(received.sliderValue(7, 15), -2.25);
    EXPECT_FALSE(received.buttonState(7, 26));
    panel_.setButton(26, true);
    EXPECT_TRUE(received.buttonState(7, 26));

    EXPECT_EQ(received.animationTime(), 0.0);
    clock_.play();
    clock_.tick();
    clock_.tick();
    // Two ticks after play() are expected to give 0.5, one step of the clock and not two: the
    // first tick leaves the time at 0.
    EXPECT_EQ(received.animationTime(), 0.5);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(HostCallbacksTest, ReportsEachReservedCallbackByItsPosition)
{
    for (AnyHostFn reserved : received.reserved) {
        reserved();
    }
    received.reserved[1]();  // argument 4 again
    // Five calls in the loop and one repeat make six. The count takes in each call, while the
    // reports name a position only the first time.
    EXPECT_EQ(monitor_.reservedCalls(), 6);
    ASSERT_EQ(reports_.size(), 5u) << "each position reported once";
    // The space after each number matters: without it "callback 1" would also be found in the line
    // for callback 10.
    const char* positions[] = {"callback 1 ", "callback 4 ", "callback 6 ", "callback 9 ", "callback 10 "};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(reports_[i].find(positions[i]), std::string::npos) << reports_[i];
        EXPECT_NE(reports_[i].find("reserved"), std::string::npos) << reports_[i];
    }
}

TEST_F(HostCallbacksTest, AnswersZeroForUnknownIdsAndReportsMisuse)
{
    received.addSlider(15, "start(X)", -5.0f, 5.0f, 0.01f, 1.5f);
    received.addButton(26, "save", 0);
    // Id 15 already belongs to the slider, so this button must not be added, and the panel stays
    // at two controls.
    received.addButton(15, "again", 0);
    EXPECT_EQ(panel_.controls().size(), 2u);
    EXPECT_EQ(received.sliderValue(7, 99), 0.0);
    EXPECT_EQ(received.sliderValue(7, 26), 0.0) << "a button read as a slider";
    EXPECT_FALSE(received.buttonState(7, 15)) << "a slider read as a button";
    EXPECT_EQ(received.sliderValue(3, 15), 1.5) << "a wrong model id is reported, not refused";
    received.addSlider(40, nullptr, 0, 1, 0.1f, 0);

    // Looks for a part of any reported line, so the checks below depend neither on the order of
    // the reports nor on their full wording.
    const auto mentions = [this](const std::string& text) {
        for (const std::string& line : reports_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(mentions("registered id 15 (\"again\") twice"));
    EXPECT_TRUE(mentions("slider id 99"));
    EXPECT_TRUE(mentions("slider id 26"));
    EXPECT_TRUE(mentions("button id 15"));
    EXPECT_TRUE(mentions("model id 3, but its id is 7"));
    EXPECT_TRUE(mentions("id 40 with no label"));
    // Misuse of the working callbacks is reported but must not count as a reserved call.
    EXPECT_EQ(monitor_.reservedCalls(), 0);
}

// Each odd registration gets one warning line, and is still made.
TEST_F(HostCallbacksTest, WarnsOfRegistrationsOutsideInitAndOfSlidersWithOddRanges)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        bool inInit;
        int id;
        float minimum, maximum, initial;
        const char* warning;  // null: none
    } cases[] = {
        {true, 1, 0, 1, 0.5f, nullptr},
        {true, 2, 5, 1, 2, "slider id 2 (\"s2\") with minimum 5 above its maximum 1"},
        {true, 3, 0, inf, 0, "slider id 3 (\"s3\") with a value that is not a finite number: minimum 0, maximum inf"},
        {true, 4, 0, 1, nan,
         "slider id 4 (\"s4\") with a value that is not a finite number: minimum 0, maximum 1, "
         "initial nan"},
        {false, 5, 0, 1, 0, "registered slider id 5 (\"s5\") outside init"},
    };
    for (const auto& c : cases) {
        reports_.clear();
        state_.inInit = c.inInit;
        const std::string label = "s" + std::to_string(c.id);
        received.addSlider(c.id, label.c_str(), c.minimum, c.maximum, 0.1f, c.initial);
        EXPECT_NE(panel_.findById(c.id), nullptr) << label << " is still registered";
        if (c.warning == nullptr) {
            EXPECT_TRUE(reports_.empty()) << label;
            continue;
        }
        ASSERT_EQ(reports_.size(), 1u) << label;
        EXPECT_NE(reports_[0].find(c.warning), std::string::npos) << reports_[0];
    }
    reports_.clear();
    received.addButton(6, "late", 0);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("registered button id 6 (\"late\") outside init"), std::string::npos) << reports_[0];
}

// Uses no fixture, so no CallbackBinding exists here. The callbacks must still be handed out, and
// answer zero or false when called.
TEST(HostCallbacksUnbound, AnswerZeroAndRegisterNothing)
{
    patchHostCallbacks(recordingPatchControl);
    received.addSlider(1, "x", 0, 1, 0.1f, 0.5f);
    EXPECT_EQ(received.sliderValue(0, 1), 0.0);
    EXPECT_FALSE(received.buttonState(0, 1));
    EXPECT_EQ(received.animationTime(), 0.0);
    received.reserved[0]();  // must not crash with nothing bound
}

}  // namespace

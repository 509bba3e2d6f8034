/*
 * Checks that sliderValue and buttonState ask the host on each call and hand its answer back
 * unchanged. The fixture installs two fake callbacks that record the ids they receive and return a
 * value the test has set; the tests then compare both the answers and the recorded ids.
 */
#include "model/host_readers.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/host_callbacks.h"
#include "model/model_state.h"
#include "tests/support/model_contract.h"

namespace {

struct Read {
    int modelId;
    int controlId;
};
std::vector<Read> reads;
double nextSlider = 0.0;
bool nextButton = false;

double slider(int model, int control)
{
    reads.push_back({model, control});
    return nextSlider;
}

bool button(int model, int control)
{
    reads.push_back({model, control});
    return nextButton;
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        reads.clear();
        // Clears every callback first, so only the two fakes below are installed.
        hostCallbacks = HostCallbacks{};
        hostCallbacks.getSliderValue = slider;
        hostCallbacks.getButtonState = button;
    }
    // Puts the model's globals back, so modelId and the fakes do not leak into later tests.
    void TearDown() override { restoreLoadValues(); }
};

}  // namespace

TEST_F(Controls, SliderValueAsksTheHostAgainEveryTimeWithTheCurrentModelId)
{
    modelId = 11;
    nextSlider = 0.123456789012345;
    EXPECT_EQ(sliderValue(contract::kUnitForce), 0.123456789012345);
    nextSlider = 42.5;  // beyond the slider's range: passed on unclamped
    // Changed between two reads of the same control, so an id or value kept from the first call
    // would show.
    modelId = -3;
    EXPECT_EQ(sliderValue(contract::kUnitForce), 42.5);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].modelId, 11);
    EXPECT_EQ(reads[0].controlId, contract::kUnitForce);
    EXPECT_EQ(reads[1].modelId, -3);
    EXPECT_EQ(reads[1].controlId, contract::kUnitForce);
}

TEST_F(Controls, ButtonStatePassesTheHostsAnswerThrough)
{
    modelId = 4;
    nextButton = true;
    EXPECT_TRUE(buttonState(contract::kSaveButton));
    nextButton = false;
    EXPECT_FALSE(buttonState(contract::kReadFileButton));
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].modelId, 4);
    EXPECT_EQ(reads[0].controlId, contract::kSaveButton);
    EXPECT_EQ(reads[1].controlId, contract::kReadFileButton);
}

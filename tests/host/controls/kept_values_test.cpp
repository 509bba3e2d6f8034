#include "host/controls/kept_values.h"

#include <gtest/gtest.h>

namespace {

// The panel a plug-in registered before a reload, its values moved by the user.
ControlPanel usedPanel()
{
    ControlPanel panel;
    panel.addSlider(1, "size", 0, 10, 1, 3);
    panel.addSlider(2, "speed", 0, 5, 1, 1);
    panel.addButton(3, "jump");
    panel.addSlider(4, "gone", 0, 1, 0.1f, 0.5f);
    panel.setSlider(1, 7);
    panel.setSlider(2, 4);
    panel.setButton(3, true);
    panel.setSlider(4, 0.9);
    return panel;
}

TEST(KeptValues, EachControlStillThereKeepsItsValueAndANewOneStartsAtItsOwn)
{
    ControlPanel after;
    after.addSlider(1, "size", 0, 10, 1, 5);    // the same, a new initial value
    after.addSlider(9, "speed", 0, 5, 1, 2);    // renumbered: found by its label
    after.addSlider(3, "jump", 0, 1, 0.1f, 0);  // a button before: another control
    after.addSlider(5, "new", 0, 1, 0.1f, 0.25f);
    keepValues(usedPanel(), &after);
    EXPECT_EQ(after.findById(1)->value, 7);
    EXPECT_EQ(after.findById(9)->value, 4);
    EXPECT_EQ(after.findById(3)->value, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(after.findById(5)->value), 0.25f);
    EXPECT_EQ(after.findById(4), nullptr);
    EXPECT_EQ(after.controls().size(), 4u);
}

TEST(KeptValues, AValueOutsideTheNewRangeIsClampedAndAHeldButtonStaysHeld)
{
    ControlPanel after;
    after.addSlider(1, "size", 0, 2, 1, 1);
    after.addButton(3, "jump");
    keepValues(usedPanel(), &after);
    EXPECT_EQ(after.findById(1)->value, 2);
    EXPECT_TRUE(after.findById(3)->pressed);
}

}  // namespace

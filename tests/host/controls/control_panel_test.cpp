/*
 * Exercises a panel of sliders and buttons, from registration through lookup to setting values.
 * Controls go in under an id and a label, are looked up by either, and are then changed through
 * the setters, whose effect is read back from the stored control. The later tests turn to a
 * slider's range and step grid, partly on a bare control with no panel around it. Reversed,
 * missing and non-finite bounds are covered there, as the range helpers have to give a usable low
 * and high end for all of these.
 */
#include "host/controls/control_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The button sits between the sliders and the ids run 15, 26, 25, so a panel that sorted by id or
// grouped by kind would fail the order checks.
ControlPanel panelWithTwoSlidersAndAButton()
{
    ControlPanel panel;
    panel.addSlider(15, "start(X)", -5.0f, 5.0f, 0.01f, 0.0f);
    panel.addButton(26, "save");
    panel.addSlider(25, "delay", 0.0f, 5.0f, 0.01f, 3.0f);
    return panel;
}

TEST(ControlPanel, KeepsRegistrationOrderAndInitialValues)
{
    const ControlPanel panel = panelWithTwoSlidersAndAButton();
    // Stops the test on a wrong size, since the lines below index up to element 2.
    ASSERT_EQ(panel.controls().size(), 3u);
    EXPECT_EQ(panel.controls()[0].label, "start(X)");
    EXPECT_EQ(panel.controls()[1].kind, ControlKind::Button);
    EXPECT_EQ(panel.controls()[2].id, 25);
    EXPECT_EQ(panel.findById(25)->value, 3.0);
    EXPECT_FALSE(panel.findById(26)->pressed);
    EXPECT_EQ(panel.sliderCount(), 2);
    EXPECT_EQ(panel.buttonCount(), 1);
}

TEST(ControlPanel, RefusesASecondControlWithAnIdInUse)
{
    ControlPanel panel = panelWithTwoSlidersAndAButton();
    // Ids are shared by both kinds: a button cannot take a slider's id, nor a slider a button's,
    // and the refused call leaves the first control as it was.
    EXPECT_FALSE(panel.addButton(15, "other"));
    EXPECT_FALSE(panel.addSlider(26, "other", 0, 1, 0.1f, 0));
    EXPECT_EQ(panel.controls().size(), 3u);
    EXPECT_EQ(panel.findById(15)->label, "start(X)");
}

TEST(ControlPanel, FindsByLabelExactly)
{
    const ControlPanel panel = panelWithTwoSlidersAndAButton();
    // Asserted, not just expected, because the next line dereferences the result; a lookup that
    // finds nothing gives null.
    ASSERT_NE(panel.findByLabel("save"), nullptr);
    EXPECT_EQ(panel.findByLabel("save")->id, 26);
    EXPECT_EQ(panel.findByLabel("Save"), nullptr);
    EXPECT_EQ(panel.findByLabel("start(x)"), nullptr);
    EXPECT_EQ(panel.findById(99), nullptr);
}

TEST(ControlPanel, SetsSlidersWithinRangeAndButtonsByKind)
{
    ControlPanel panel = panelWithTwoSlidersAndAButton();
    // True means the id names a slider, not that the value was taken as given: 7.5 is stored as
    // 5.0, the top of the range.
    EXPECT_TRUE(panel.setSlider(15, 7.5));
    EXPECT_EQ(panel.findById(15)->value, 5.0);
    EXPECT_TRUE(panel.setSlider(15, -1.25));
    EXPECT_EQ(panel.findById(15)->value, -1.25);
    EXPECT_FALSE(panel.setSlider(26, 1.0)) << "a button is no slider";
    EXPECT_FALSE(panel.setButton(15, true)) << "a slider is no button";
    EXPECT_TRUE(panel.setButton(26, true));
    EXPECT_TRUE(panel.findById(26)->pressed);
}

// Found by id and by label however many there are, the first registration of
// an id standing and the first control of a label found, as the panel grows
// (an index that moved with the vector's storage would point astray here).
TEST(ControlPanel, FindsEachOfManyControlsByIdAndLabel)
{
    ControlPanel panel;
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        // Integer division pairs neighbours: i = 996 and 997 both get "c498".
        const std::string label = "c" + std::to_string(i / 2);  // each label twice
        ASSERT_TRUE(i % 3 == 0 ? panel.addButton(i * 7, label) : panel.addSlider(i * 7, label, 0, 1, 0, 0.5f));
        // The id was registered just above, so this is refused and the panel still ends with
        // exactly kCount controls.
        EXPECT_FALSE(panel.addButton(i * 7, "again")) << i;
    }
    ASSERT_EQ(panel.controls().size(), static_cast<std::size_t>(kCount));
    // The stride is odd, so the samples alternate between the first and the second holder of a
    // label. At i = 997 the id looked up is 6979, while its label finds the control before it, id
    // 6972.
    for (int i = 0; i < kCount; i += 997) {
        ASSERT_NE(panel.findById(i * 7), nullptr) << i;
        EXPECT_EQ(panel.findById(i * 7), &panel.controls()[static_cast<std::size_t>(i)]);
        const Control* first = panel.findByLabel("c" + std::to_string(i / 2));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->id, (i / 2) * 2 * 7) << "the first control with the label";
    }
    // Ids are multiples of 7 up to 19999 * 7, so this one is just past the last and 3 falls
    // between two.
    EXPECT_EQ(panel.findById(kCount * 7), nullptr);
    EXPECT_EQ(panel.findById(3), nullptr);
    EXPECT_TRUE(panel.setSlider(7, 0.25));
    EXPECT_EQ(panel.findById(7)->value, 0.25);
}

// Every value the panel holds is a number a session can hold: a slider
// registered with a NaN or infinite initial value starts at the low end of
// its range (or 0), and a set to a value that is no number changes nothing.
TEST(ControlPanel, HoldsOnlyFiniteSliderValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite initial value is replaced, not clamped: inf in 2..5 gives 2, not 5. With 5..2
    // the low end is still 2, and where the minimum is itself -inf or NaN the value falls back to
    // 0.
    const struct {
        float minimum, maximum, initial;
        double value;
    } cases[] = {
        {0.0f, 5.0f, nan, 0.0}, {2.0f, 5.0f, inf, 2.0}, {5.0f, 2.0f, -inf, 2.0},
        {-inf, 5.0f, nan, 0.0}, {nan, nan, nan, 0.0},   {1.0f, 3.0f, 2.5f, 2.5},
    };
    for (const auto& c : cases) {
        ControlPanel panel;
        ASSERT_TRUE(panel.addSlider(1, "s", c.minimum, c.maximum, 0.1f, c.initial));
        // The reference stays good, and shows the sets below, because no control is added after it
        // is taken.
        const Control& slider = *panel.findById(1);
        EXPECT_EQ(slider.value, c.value) << c.minimum << ".." << c.maximum << " from " << c.initial;
        // NaN compares unequal even to itself, so that case needs its own check.
        EXPECT_TRUE(std::isnan(c.initial) ? std::isnan(slider.initial) : slider.initial == c.initial)
            << "the registration is kept as given";
        EXPECT_TRUE(panel.setSlider(1, std::nan("")));
        // Minus infinity is ignored, not clamped to the minimum: the last case stays at 2.5 and
        // does not drop to 1.
        EXPECT_TRUE(panel.setSlider(1, -HUGE_VAL));
        EXPECT_EQ(slider.value, c.value);
    }
}

TEST(ControlPanel, SnapsToTheStepGridFromTheMinimum)
{
    Control slider;
    slider.minimum = 1.0f;
    slider.maximum = 3.0f;
    slider.step = 0.5f;
    // 1.74 lies 1.48 steps above the minimum and rounds to one step, 1.5; 1.76 lies 1.52 steps
    // above and rounds to two, 2.0.
    EXPECT_DOUBLE_EQ(ControlPanel::snapToStep(slider, 1.74), 1.5);
    EXPECT_DOUBLE_EQ(ControlPanel::snapToStep(slider, 1.76), 2.0);
    EXPECT_DOUBLE_EQ(ControlPanel::snapToStep(slider, 9.0), 3.0);
    EXPECT_DOUBLE_EQ(ControlPanel::snapToStep(slider, -9.0), 1.0);
    slider.step = 0.0f;  // no grid: only the range applies
    EXPECT_DOUBLE_EQ(ControlPanel::snapToStep(slider, 1.234), 1.234);
}

// The panel, the session runner and the window all take a slider's range
// from these, however the plug-in registered it.
TEST(ControlRange, TakesTheRangeEitherWayRoundAndPassesOverABoundThatIsNoNumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // When one bound is NaN the other serves as both ends, so the range shrinks to a single value:
    // NaN..1 accepts 1 and nothing on either side.
    const struct {
        const char* why;
        float minimum, maximum;
        float low, high;
        double inside, below, above;
    } cases[] = {
        {"as registered", -5, 5, -5, 5, 0.5, -5.5, 7},        {"reversed", 5, -5, -5, 5, -4.75, -6, 5.25},
        {"a single value", 2, 2, 2, 2, 2, 1.99, 2.01},        {"no minimum", nan, 1, 1, 1, 1, 0, 2},
        {"no maximum", 0.25f, nan, 0.25f, 0.25f, 0.25, 0, 1},
    };
    for (const auto& c : cases) {
        Control slider;
        slider.minimum = c.minimum;
        slider.maximum = c.maximum;
        EXPECT_EQ(slider.low(), c.low) << c.why;
        EXPECT_EQ(slider.high(), c.high) << c.why;
        // Both ends belong to the range.
        EXPECT_TRUE(slider.contains(c.low) && slider.contains(c.high) && slider.contains(c.inside)) << c.why;
        EXPECT_FALSE(slider.contains(c.below) || slider.contains(c.above)) << c.why;
        EXPECT_EQ(slider.clamp(c.inside), c.inside) << c.why;
        EXPECT_EQ(slider.clamp(c.below), c.low) << c.why;
        EXPECT_EQ(slider.clamp(c.above), c.high) << c.why;
    }
}

TEST(ControlPanel, ClampsAndSnapsAReversedSliderWithinItsRange)
{
    ControlPanel panel;
    panel.addSlider(3, "backwards", 2.0f, -2.0f, 0.5f, 0.0f);
    EXPECT_TRUE(panel.setSlider(3, 9));
    EXPECT_EQ(panel.findById(3)->value, 2.0);
    EXPECT_TRUE(panel.setSlider(3, -9));
    EXPECT_EQ(panel.findById(3)->value, -2.0);
    // From -2, 0.7 is 5.4 steps of 0.5 up; that rounds to 5 steps, which is 0.5.
    EXPECT_DOUBLE_EQ(ControlPanel::snapToStep(*panel.findById(3), 0.7), 0.5) << "the grid starts at the low end";
    EXPECT_DOUBLE_EQ(ControlPanel::snapToStep(*panel.findById(3), -3), -2.0);
}

}  // namespace

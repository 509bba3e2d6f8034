// --set LABEL=VALUE: read from the command line, checked against the
// plug-in's panel, and put before the session's own commands.

#include <gtest/gtest.h>

#include "host/session/session_parser.h"
#include "host/wedge/slider_setting.h"

namespace {

TEST(SliderSetting, ReadsTheLabelUpToTheLastEquals)
{
    // The same setting and error objects serve each parse below, so a successful parse has to
    // replace the label, value and text left by the one before.
    SliderSetting setting;
    std::string error;
    ASSERT_TRUE(parseSliderSetting("unit force=-0.25", &setting, &error)) << error;
    EXPECT_EQ(setting.label, "unit force");
    EXPECT_EQ(setting.value, -0.25);
    EXPECT_EQ(setting.text, "-0.25");
    ASSERT_TRUE(parseSliderSetting("a=b=0.1", &setting, &error)) << error;
    EXPECT_EQ(setting.label, "a=b");
    EXPECT_EQ(setting.text, "0.1");
    // In turn: no equals sign, an empty label, an empty value, a word, a NaN, and a number too
    // large for a double. Each must also leave a message.
    for (const char* bad : {"delay", "=3", "delay=", "delay=x", "delay=nan", "delay=1e999"}) {
        EXPECT_FALSE(parseSliderSetting(bad, &setting, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(SliderSetting, IsCheckedAgainstThePanelsSlidersAndRanges)
{
    ControlPanel panel;
    panel.addSlider(1, "delay", 0, 10, 0.1f, 1);
    // Registered from 5 down to -5. The check has to put the ends in order, which is why -5 is
    // accepted below and the message reads -5..5.
    panel.addSlider(2, "reversed", 5, -5, 0.1f, 0);
    panel.addButton(3, "save");
    struct Case {
        SliderSetting setting;
        const char* says;  // null: accepted
    };
    // Both ends of a range are allowed values, labels match by exact case, and a button's label
    // doesn't count as a slider's.
    const Case cases[] = {
        {{"delay", 0, "0"}, nullptr},
        {{"delay", 10, "10"}, nullptr},
        {{"reversed", -5, "-5"}, nullptr},
        {{"delay", 10.5, "10.5"}, "outside the slider's range 0..10"},
        {{"reversed", 5.5, "5.5"}, "outside the slider's range -5..5"},
        {{"Delay", 1, "1"}, "no slider of that label"},
        {{"save", 1, "1"}, "no slider of that label"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(checkSliderSettings({c.setting}, panel, &error), c.says == nullptr) << c.setting.label;
        if (c.says != nullptr) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

// The settings go just before the first frame: over the session's own
// starting values, and under a `set` it makes once frames are drawn.
TEST(SliderSetting, GoesInFrontOfTheFirstLineThatDrawsAFrame)
{
    struct Case {
        const char* session;
        std::vector<std::string> order;  // each command's slider label, or its kind
    };
    // A click draws nothing, so in the first session the settings go after it and before the edit;
    // play and seek count as drawing too. With no drawing command at all, the settings go at the
    // end. Their own order, delay then cease, is kept throughout.
    const Case cases[] = {
        {"set delay 4\nclick save\nedit 2\nset delay 1\n",
         {"delay=4", "click", "delay=1", "cease=0.5", "edit", "delay=1"}},
        {"set delay 4\nplay 2\n", {"delay=4", "delay=1", "cease=0.5", "play"}},
        {"camera 10 20 30\nseek 5\nedit 1\n", {"camera", "delay=1", "cease=0.5", "seek", "edit"}},
        {"set delay 4\n", {"delay=4", "delay=1", "cease=0.5"}},
    };
    for (const Case& c : cases) {
        Session session;
        std::string error;
        ASSERT_TRUE(parseSession(c.session, "s", &session, &error)) << error;
        insertSliderSettings({{"delay", 1, "1"}, {"cease", 0.5, "0.5"}}, &session);
        std::vector<std::string> order;
        for (const SessionCommand& command : session.commands) {
            // Indexed by the numeric value of CommandKind, so the words must stay in the order of
            // that enum.
            const char* kinds[] = {"set",  "press", "release", "click", "edit",
                                   "play", "pause", "rewind",  "seek",  "camera"};
            // A set command is shown with its value text, which tells the session's delay=4 from
            // the inserted delay=1.
            order.push_back(command.kind == CommandKind::Set ? command.control.label + "=" + command.valueText
                                                             : kinds[static_cast<int>(command.kind)]);
        }
        EXPECT_EQ(order, c.order) << c.session;
    }
}

}  // namespace

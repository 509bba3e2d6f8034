// The wedge's axes as the command line gives them, and their cross product.

#include <gtest/gtest.h>

#include "host/wedge/wedge_axis.h"
#include "host/wedge/wedge_product.h"

namespace {

// Parses an axis that the test expects to be valid. A failure is reported with its text, and the
// axis is returned as it stands, so the calling test carries on.
WedgeAxis axis(const std::string& text)
{
    WedgeAxis parsed;
    std::string error;
    EXPECT_TRUE(parseWedgeAxis(text, &parsed, &error)) << text << ": " << error;
    return parsed;
}

TEST(WedgeAxis, ListsAndRangesGiveTheirValuesInOrder)
{
    struct Case {
        const char* text;
        const char* label;
        std::vector<double> values;
    };
    // Commas list the values; colons give start, end and count. 0:1:5 steps by (1 - 0) / (5 - 1) =
    // 0.25, and a range may run downwards. The label ends at the last equals sign, and a count of
    // one with equal ends gives a single value.
    const Case cases[] = {
        {"delay=1,2,3", "delay", {1, 2, 3}},
        {"unawareness=0:1:5", "unawareness", {0, 0.25, 0.5, 0.75, 1}},
        {"unit force=2:-2:3", "unit force", {2, 0, -2}},
        {"cease=0.5", "cease", {0.5}},
        {"a=b=3:3:1", "a=b", {3}},
        {"delay=0:0.3:4", "delay", {0, 0.1, 0.2, 0.3}},
    };
    for (const Case& c : cases) {
        const WedgeAxis parsed = axis(c.text);
        EXPECT_EQ(parsed.label, c.label) << c.text;
        ASSERT_EQ(parsed.values.size(), c.values.size()) << c.text;
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            // Inner values of a range are computed, so 0.1 or 0.2 may differ in the last bits; the
            // ends are compared exactly further down.
            EXPECT_NEAR(parsed.values[k], c.values[k], 1e-12) << c.text << " value " << k;
        }
    }
    // A range's ends are the numbers given, not sums that drift off them.
    EXPECT_EQ(axis("delay=0.1:0.7:7").values.back(), 0.7);
    EXPECT_EQ(axis("delay=0.1:0.7:7").values.front(), 0.1);
}

TEST(WedgeAxis, RefusesWhatIsNotAnAxisAndSaysWhy)
{
    struct Case {
        const char* text;
        const char* says;
    };
    // A repeated value is refused even when the two aren't neighbours. The count must be a whole
    // number, with 0 and 1001 just outside its limits. Equal ends are refused for a count of 3,
    // since the values would repeat, though 3:3:1 is accepted above.
    const Case cases[] = {
        {"delay", "LABEL=VALUES"},           {"=1,2", "LABEL=VALUES"},
        {"delay=", "LABEL=VALUES"},          {"delay=1,,2", "numbers separated by commas"},
        {"delay=1,x", "got \"x\""},          {"delay=1,2,1", "the value 1 is given twice"},
        {"delay=0:1", "three parts"},        {"delay=0:1:2:3", "three parts"},
        {"delay=0:1:0", "from 1 to 1000"},   {"delay=0:1:1001", "from 1 to 1000"},
        {"delay=0:1:2.5", "whole number"},   {"delay=inf:1:3", "two numbers"},
        {"delay=2:2:3", "would all be one"},
    };
    for (const Case& c : cases) {
        WedgeAxis parsed;
        std::string error;
        EXPECT_FALSE(parseWedgeAxis(c.text, &parsed, &error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
}

TEST(WedgeProduct, TheFirstAxisRunsAlongTheRowsAndNamesAreSafe)
{
    Wedge wedge;
    std::string error;
    ASSERT_TRUE(wedgeProduct({axis("unawareness=0,0.5"), axis("delay=1,2,3"), axis("unit force=7")}, &wedge, &error))
        << error;
    // The first axis gives the columns and the others multiply into the rows: 2 columns, 3 x 1
    // rows. Variation k sits in column k % 2 and row k / 2, so number 3 has the second unawareness
    // and the second delay.
    EXPECT_EQ(wedge.columns, 2);
    EXPECT_EQ(wedge.rows, 3);
    ASSERT_EQ(wedge.variations.size(), 6u);
    const char* names[] = {
        "unawareness=0,delay=1,unit_force=7", "unawareness=0.5,delay=1,unit_force=7",
        "unawareness=0,delay=2,unit_force=7", "unawareness=0.5,delay=2,unit_force=7",
        "unawareness=0,delay=3,unit_force=7", "unawareness=0.5,delay=3,unit_force=7",
    };
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(wedge.variations[k].name, names[k]);
    }
    // The readable text keeps the space in "unit force" and separates settings with spaces, where
    // the name has underscores and commas.
    EXPECT_EQ(variationText(wedge.variations[3]), "unawareness=0.5 delay=2 unit force=7");
    EXPECT_EQ(wedge.variations[3].settings[1].value, 2);
}

TEST(WedgeProduct, RefusesRepeatsCollisionsAndMoreThanTheCap)
{
    struct Case {
        std::vector<WedgeAxis> axes;
        const char* says;
    };
    // A label may appear once even if its values differ. Two axes give 1000 x 2 = 2000 variations;
    // four of 1000 give 10^12, more than a 32-bit count can hold, and must still be reported as
    // over the cap. The empty axis is built directly because the parser refuses one.
    const Case cases[] = {
        {{}, "at least one --wedge"},
        {{axis("delay=1,2"), axis("delay=3")}, "\"delay\" twice"},
        {{axis("a=1:1000:1000"), axis("b=1,2")}, "more than 1000"},
        {{axis("a=1:1000:1000"), axis("b=1:1000:1000"), axis("c=1:1000:1000"), axis("d=1:1000:1000")},
         "more than 1000"},
        {{WedgeAxis{"a", {}}}, "empty"},
    };
    for (const Case& c : cases) {
        Wedge wedge;
        std::string error;
        EXPECT_FALSE(wedgeProduct(c.axes, &wedge, &error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // 500 x 2 is exactly 1000, so the cap itself is still allowed.
    Wedge atCap;
    std::string error;
    EXPECT_TRUE(wedgeProduct({axis("a=1:500:500"), axis("b=1,2")}, &atCap, &error)) << error;
    EXPECT_EQ(atCap.variations.size(), 1000u);
}

}  // namespace

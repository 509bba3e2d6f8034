/*
 * Checks how helpColumns lays out a term and its meaning: the term indented by two blanks, and
 * each line of the meaning starting at the same column.
 */
#include "host/text/help_columns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HelpColumns, PutsTheMeaningInItsColumnAndALongTermOnALineOfItsOwn)
{
    // Two blanks of indent, twenty characters for the term and two blanks between make 24.
    const std::string column(24, ' ');
    const struct {
        const char* term;
        const char* meaning;
        std::string text;
    } cases[] = {
        {"--demo", "run the demo", "  --demo                run the demo\n"},
        // Twenty characters leave the two blanks between the columns...
        {"12345678901234567890", "fits", "  12345678901234567890  fits\n"},
        // ...twenty-one do not.
        {"123456789012345678901", "moves down", "  123456789012345678901\n" + column + "moves down\n"},
        {"edit N", "first\nsecond\nthird",
         "  edit N                first\n" + column + "second\n" + column + "third\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(helpColumns(c.term, c.meaning), c.text) << c.term;
    }
}

}  // namespace

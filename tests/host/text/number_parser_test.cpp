/*
 * Pins down which texts parseReal and parseInteger accept and what they store. Each test walks a
 * table, checks the verdict and then the output variable, which must keep its earlier value when
 * the text is refused. The two parsers differ on purpose in the tables: hexadecimal and exponents
 * are fine for a real but make a text no integer.
 */
#include "host/text/number_parser.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(NumberParser, ReadsRealsThatAreTheWholeTextAndFinite)
{
    // The strings with a NUL are built with an explicit length, since a plain literal would end at
    // the NUL and test just "5".
    const struct {
        std::string text;
        bool read;
        double value;
    } cases[] = {
        {"2.5", true, 2.5},
        {"-1e3", true, -1000},
        {"+.5", true, 0.5},
        {"0x1p4", true, 16},
        {" 7", true, 7},           // blanks before are skipped, as the C parser does
        {"1e-320", true, 1e-320},  // a subnormal is a number
        {"-4.9e-324", true, -4.9e-324},
        {"1e-400", true, 0},  // rounds to 0: still a number
        {"", false, 0},
        {" ", false, 0},
        {"7 ", false, 0},  // nothing may follow
        {"1,5", false, 0},
        {"ten", false, 0},
        {"1e999", false, 0},  // overflows
        {"inf", false, 0},
        {"-infinity", false, 0},
        {"nan", false, 0},
        {std::string("5\0", 2), false, 0},  // a NUL hides nothing
        {std::string("5\0x", 3), false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -99, so an untouched variable can be told from a stored result, even from
        // the 0 that "1e-400" gives.
        double value = -99;
        EXPECT_EQ(parseReal(c.text, &value), c.read) << "'" << c.text << "'";
        EXPECT_EQ(value, c.read ? c.value : -99) << "'" << c.text << "': a refused text stores nothing";
    }
}

TEST(NumberParser, ReadsIntegersAndTellsAnIntegerOutOfRangeFromNoInteger)
{
    // Both bounds are inclusive, as "1" in the range 1 to 1 shows. A well-formed number too long
    // for any long long still counts as out of range, not as no integer.
    const struct {
        std::string text;
        long long low, high;
        IntegerText read;
        long long value;
    } cases[] = {
        {"12", 1, 100, IntegerText::Read, 12},
        {"-3", -5, 5, IntegerText::Read, -3},
        {"+7", 0, 9, IntegerText::Read, 7},
        {"1", 1, 1, IntegerText::Read, 1},
        {"2147483647", INT_MIN, INT_MAX, IntegerText::Read, INT_MAX},
        {"0", 1, 10, IntegerText::OutOfRange, 0},
        {"-3", 1, 10, IntegerText::OutOfRange, 0},
        {"11", 1, 10, IntegerText::OutOfRange, 0},
        {"2147483648", INT_MIN, INT_MAX, IntegerText::OutOfRange, 0},
        {"99999999999999999999999", 1, 10, IntegerText::OutOfRange, 0},  // beyond any long long
        {"-99999999999999999999999", LLONG_MIN, LLONG_MAX, IntegerText::OutOfRange, 0},
        {"", 0, 9, IntegerText::NotAnInteger, 0},
        {"-", 0, 9, IntegerText::NotAnInteger, 0},
        {"2.5", 0, 9, IntegerText::NotAnInteger, 0},
        {"1e3", 0, 9999, IntegerText::NotAnInteger, 0},
        {"0x10", 0, 99, IntegerText::NotAnInteger, 0},
        {"5 ", 0, 9, IntegerText::NotAnInteger, 0},
        {"five", 0, 9, IntegerText::NotAnInteger, 0},
        {std::string("1\0junk", 6), 0, 9, IntegerText::NotAnInteger, 0},
    };
    for (const auto& c : cases) {
        long long value = -99;
        EXPECT_EQ(parseInteger(c.text, c.low, c.high, &value), c.read) << "'" << c.text << "'";
        // The 0 in the value column of refused rows is a filler and is not compared; those rows
        // expect -99.
        EXPECT_EQ(value, c.read == IntegerText::Read ? c.value : -99) << "'" << c.text << "'";
    }
}

}  // namespace

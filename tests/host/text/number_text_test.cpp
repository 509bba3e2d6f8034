#include "host/text/number_text.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/support/comma_locale.h"

namespace {

TEST(NumberText, LaysOutTheShortestExactDigitsAsPrintfsGDoes)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "-0"},
        {0.5, "0.5"},
        {-0.25, "-0.25"},
        {10, "10"},
        {655.35, "655.35"},
        {100000, "100000"},    // %g's six digits still fixed...
        {1e6, "1e+06"},        // ...and then scientific
        {1234567, "1234567"},  // unless the exact value needs the digits
        {1.5e20, "1.5e+20"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1e9, "1e+09"},
        {1e-9, "1e-09"},
        {1.0 / 60, "0.016666666666666666"},  // %g's 0.0166667 would be another number
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-320, "1e-320"},  // a subnormal: no noise digits
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {53, "53"},  // after a long one, whose digits may still be about
        {-20, "-20"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text) << c.text;
    }
}

TEST(NumberText, WritesAFloatWithTheDigitsOfAFloat)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},  // as a double it is 0.10000000149011612
        {0.01f, "0.01"},
        {-5, "-5"},
        {3.14159274f, "3.1415927"},  // %g's six digits would lose the last two
        {FLT_MIN, "1.1754944e-38"},
        {-20, "-20"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text) << c.text;
    }
}

// What the recordings and the trace rely on: the text is the value.
TEST(NumberText, ReadsBackAsExactlyTheSameValue)
{
    const double doubles[] = {
        1.0 / 3,    2.0 / 3,        1.0 / 60,  0.1, 1e23, 5e-324, 2.2250738585072014e-308, 9007199254740993.0,
        123456.789, -98765.4321e-7, 1e15 + 0.3};
    for (double value : doubles) {
        const std::string text = numberText(value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
    const float floats[] = {1.0f / 3, 0.7f, 16777217.0f, 1e-45f, 3.4028235e38f, -0.333333343f};
    for (float value : floats) {
        const std::string text = numberText(value);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
}

TEST(DecimalsText, RoundsToTheGivenPlacesAsPrintfsFDoes)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.0 / 60, 6, "0.016667"},
        {0.5, 3, "0.500"},
        {2.0005, 3, "2.001"},
        {-1.25, 1, "-1.2"},
        {10, 0, "10"},
        {0, 6, "0.000000"},
        {1e20, 2, "100000000000000000000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimalsText(c.value, c.decimals), c.text) << c.text;
    }
}

// The plug-in may set a locale whose decimal separator is a comma; the
// numbers the host writes keep their point, in the process's locale or in
// one thread's.
TEST(NumberText, KeepsItsDecimalPointInADecimalCommaLocale)
{
    std::string why;
    const auto comma = CommaLocale::make(&why);
    if (!comma) {
        GTEST_SKIP() << why;
    }
    {
        const InCommaLocale inComma;
        ASSERT_TRUE(inComma.entered());
        ASSERT_EQ(halfAsPrintfWritesIt(), "0,500000") << "the locale has no decimal comma";
        EXPECT_EQ(numberText(0.5), "0.5");
        EXPECT_EQ(numberText(-1.25f), "-1.25");
        EXPECT_EQ(numberText(1.0 / 60), "0.016666666666666666");
        EXPECT_EQ(decimalsText(0.5, 3), "0.500");
    }
    const locale_t threadLocale = newCommaThreadLocale();
    ASSERT_NE(threadLocale, locale_t{});
    const locale_t previous = uselocale(threadLocale);
    const std::string printed = halfAsPrintfWritesIt();
    const std::string written = numberText(0.5) + " " + decimalsText(0.25, 2);
    uselocale(previous);
    freelocale(threadLocale);
    ASSERT_EQ(printed, "0,500000") << "the thread's locale has no decimal comma";
    EXPECT_EQ(written, "0.5 0.25");
}

}  // namespace

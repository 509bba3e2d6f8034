/*
 * Words and parses the whole-number ranges of option values.
 */
#include "host/options/option_values.h"

std::string wholeRangeText(long long low, long long high)
{
    return std::to_string(low) + " to " + std::to_string(high);
}

bool parseWholeNumber(const std::string& text, int low, int high, int* out)
{
    long long value = 0;
    // A refused text leaves `*out` untouched, so the option's field keeps its earlier value.
    if (parseInteger(text, low, high, &value) != IntegerText::Read) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

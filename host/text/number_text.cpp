#include "host/text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// printf's %g never picks fewer.
constexpr int kLeastDigits = 6;

template <typename Real>
std::string roundTripText(Real value)
{
    char text[64];
    if (!std::isfinite(value)) {
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    // The shortest exact form's digits are where the search starts; correctly
    // rounded to as many, %g's form almost always reads back too.
    char* shortestEnd = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    int digits = 0;
    for (const char* c = text; c != shortestEnd && *c != 'e'; ++c) {
        digits += *c >= '0' && *c <= '9';
    }
    for (digits = std::max(digits, kLeastDigits);; ++digits) {
        char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
        Real back = 0;
        std::from_chars(text, end, back);
        if (back == value || digits >= std::numeric_limits<Real>::max_digits10) {
            return std::string(text, end);
        }
    }
}

}  // namespace

std::string numberText(double value) { return roundTripText(value); }

std::string numberText(float value) { return roundTripText(value); }

std::string decimalsText(double value, int decimals)
{
    // The widest double in fixed form: 309 digits, sign, point and decimals.
    char text[400];
    const int places = std::max(0, std::min(decimals, 40));
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places).ptr);
}

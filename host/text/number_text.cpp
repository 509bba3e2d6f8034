#include "host/text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// printf's %g writes a number in fixed form from an exponent of -4 up to
// below its precision, which is six unless more digits are asked for.
constexpr int kLowestFixedExponent = -4;
constexpr int kLeastPrecision = 6;

template <typename Real>
std::string roundTripText(Real value)
{
    char text[64];
    // Shortest exact digits, in scientific form: "-1.25e-02", "1e+09".
    const char* const begin = text;
    const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    if (!std::isfinite(value)) {
        return std::string(begin, end);
    }
    const char* e = std::find(begin, end, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    std::string digits;
    for (const char* c = begin; c != e; ++c) {
        if (*c >= '0' && *c <= '9') {
            digits += *c;
        }
    }
    const int count = static_cast<int>(digits.size());
    if (exponent < kLowestFixedExponent || exponent >= std::max(count, kLeastPrecision)) {
        return std::string(begin, end);
    }
    std::string out = std::signbit(value) ? "-" : "";
    if (exponent < 0) {
        return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        return out + digits + std::string(whole - digits.size(), '0');
    }
    return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace

std::string numberText(double value) { return roundTripText(value); }

std::string numberText(float value) { return roundTripText(value); }

std::string decimalsText(double value, int decimals)
{
    // The widest double in fixed form: 309 digits, a sign, the point and the
    // decimals.
    char text[400];
    const int places = std::clamp(decimals, 0, 40);
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places).ptr);
}

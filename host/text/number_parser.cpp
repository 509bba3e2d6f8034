#include "host/text/number_parser.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Whether the C parser's stop `end` is the end of the whole text.
bool readToTheEnd(const std::string& text, const char* end) { return end == text.c_str() + text.size(); }

}  // namespace

bool parseReal(const std::string& text, double* value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtod's range error is not checked: an underflow still gives the
    // nearest number, and an overflow is caught as not finite.
    const double parsed = std::strtod(text.c_str(), &end);
    if (!readToTheEnd(text, end) || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

IntegerText parseInteger(const std::string& text, long long low, long long high, long long* value)
{
    if (text.empty()) {
        return IntegerText::NotAnInteger;
    }
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || !readToTheEnd(text, end)) {
        return IntegerText::NotAnInteger;
    }
    if (errno == ERANGE || parsed < low || parsed > high) {
        return IntegerText::OutOfRange;
    }
    *value = parsed;
    return IntegerText::Read;
}

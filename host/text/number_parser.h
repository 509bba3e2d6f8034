#pragma once
// Numbers as the host reads them, on its command line and in sessions. The
// whole text must be the number: nothing may follow it, not even a blank,
// and a NUL inside it is no end (the C parsers would stop there and hide
// what follows). Blanks before it are skipped, as the C parsers do.

#include <string>

// A finite real, as strtod reads it ("2.5", "-1e3", "0x1p4"). An underflow
// is no fault: a subnormal (1e-320) or a value that rounds to 0 is a number;
// an overflow, an infinity and a NaN are not.
bool parseReal(const std::string& text, double* value);

enum class IntegerText {
    Read,          // a whole number within the bounds; stored
    NotAnInteger,  // not a decimal whole number at all
    OutOfRange,    // a whole number, but outside the bounds (or beyond any
                   // long long): callers show it as written
};

// A decimal whole number ("12", "-3", "+7") within low..high.
IntegerText parseInteger(const std::string& text, long long low, long long high, long long* value);

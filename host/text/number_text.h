#pragma once
// Numbers as the host writes them back: in messages, recordings, the panel's
// listing and the trace. The text holds the fewest significant digits that
// read back as exactly the same value, laid out as printf's %g lays out a
// number (100000, 1e+06, 0.0001, 1e-05), and always with a decimal point
// whatever the locale: the plug-in may call setlocale, and "0,5" would be no
// number to the host.

#include <string>

// A double and a float each read back in their own type: a float slider's
// 0.1 stays "0.1", not the double nearest to it.
std::string numberText(double value);
std::string numberText(float value);

// `value` rounded to `decimals` places after the point, as printf's %.Nf
// gives it but with a decimal point in every locale.
std::string decimalsText(double value, int decimals);

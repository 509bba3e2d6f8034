#pragma once
// The kinds of value most options take, each with its default read from the
// options' own defaults (a default-made `Options`) and written by the host's
// one number formatter, so that no default is typed twice.

#include <string>
#include <vector>

#include "host/options/option_row.h"
#include "host/text/number_parser.h"
#include "host/text/number_text.h"

// "1 to 64": a whole number's range as --help, the docs and errors say it.
std::string wholeRangeText(long long low, long long high);

// A whole number within low..high, as an int; false when it is none.
bool parseWholeNumber(const std::string& text, int low, int high, int* out);

// Any text, the default none.
template <class Options>
OptionValue<Options> textValue(std::string Options::*field)
{
    return {[field](Options& o, const std::string& value, std::string*) {
                o.*field = value;
                return true;
            },
            "", ""};
}

// Each value added to a list (a repeatable option).
template <class Options>
OptionValue<Options> listedValue(std::vector<std::string> Options::*field)
{
    return {[field](Options& o, const std::string& value, std::string*) {
                (o.*field).push_back(value);
                return true;
            },
            "", ""};
}

// A flag: given, it sets `field` to `on`.
template <class Options>
OptionValue<Options> flagValue(bool Options::*field, bool on = true)
{
    return {[field, on](Options& o, const std::string&, std::string*) {
                o.*field = on;
                return true;
            },
            "", ""};
}

// A whole number from low to high.
template <class Options>
OptionValue<Options> wholeValue(int Options::*field, int low, int high)
{
    return {[field, low, high](Options& o, const std::string& value, std::string* wants) {
                *wants = "a whole number from " + wholeRangeText(low, high);
                return parseWholeNumber(value, low, high, &(o.*field));
            },
            numberText(static_cast<double>(Options{}.*field)), wholeRangeText(low, high)};
}

// A real number above 0, in a part of the options (`part`'s `field`).
template <class Options, class Part>
OptionValue<Options> positiveValue(Part Options::*part, double Part::*field)
{
    return {[part, field](Options& o, const std::string& value, std::string* wants) {
                *wants = "a positive number";
                double number = 0;
                if (!parseReal(value, &number) || !(number > 0)) {
                    return false;
                }
                o.*part.*field = number;
                return true;
            },
            numberText(Options{}.*part.*field), "above 0"};
}

/*
 * Reads LABEL=VALUES into a label and a list of numbers. The values are split at colons: three
 * parts are read as a range, one as a comma list, and another count is an error. The helpers
 * report a problem without the label, which parseWedgeAxis puts in front. After a failure the axis
 * may already hold the label and some values, so it is of use only when the result is true.
 */
#include "host/wedge/wedge_axis.h"

#include <algorithm>

#include "host/text/number_parser.h"
#include "host/text/number_text.h"
#include "host/text/quoted_text.h"

namespace {

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> words;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // Empty words are kept: "0,,1" gives three and an empty text gives one, so a gap reaches
        // the caller instead of vanishing.
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return words;
        }
        start = end + 1;
    }
}

// LOW:HIGH:COUNT, evenly spaced; the last value is HIGH exactly.
bool parseRange(const std::vector<std::string>& words, std::vector<double>* values, std::string* error)
{
    double low = 0, high = 0;
    long long count = 0;
    // Relies on exactly three words, which parseWedgeAxis has checked.
    if (!parseReal(words[0], &low) || !parseReal(words[1], &high) ||
        parseInteger(words[2], 1, kMaxAxisValues, &count) != IntegerText::Read) {
        *error = "LOW:HIGH:COUNT wants two numbers and a whole number of values from 1 to " +
                 std::to_string(kMaxAxisValues) + ", as in 0:1:5";
        return false;
    }
    // A single value may have equal ends. With a count of 1 only LOW is used: 5:9:1 gives just 5.
    if (count > 1 && low == high) {
        *error = std::to_string(count) + " values from " + numberText(low) + " to the same number would all be one";
        return false;
    }
    values->push_back(low);
    for (long long k = 1; k < count; ++k) {
        // 0:1:5 gives 0, 0.25, 0.5, 0.75 and 1. The last is copied because the sum could miss HIGH
        // by a rounding error; a HIGH below LOW simply counts down.
        values->push_back(k + 1 == count ? high : low + (high - low) * static_cast<double>(k) / (count - 1));
    }
    return true;
}

bool parseList(const std::vector<std::string>& words, std::vector<double>* values, std::string* error)
{
    if (words.size() > static_cast<std::size_t>(kMaxAxisValues)) {
        *error = "at most " + std::to_string(kMaxAxisValues) + " values";
        return false;
    }
    for (const std::string& word : words) {
        double value = 0;
        if (!parseReal(word, &value)) {
            *error = "wants numbers separated by commas, as in 0,0.5,1; got " + shownQuoted(word);
            return false;
        }
        // Compares numbers, not spellings, so 0.5 and 0.50 count as the same.
        if (std::find(values->begin(), values->end(), value) != values->end()) {
            *error = "the value " + numberText(value) + " is given twice";
            return false;
        }
        values->push_back(value);
    }
    return true;
}

}  // namespace

bool parseWedgeAxis(const std::string& text, WedgeAxis* axis, std::string* error)
{
    // The last '=' divides, so a label may hold one itself: "a=b=1" gives the label "a=b". An
    // empty label or an empty value part is refused.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        *error = "wants LABEL=VALUES: a slider's label, then a list (0,0.5,1) or LOW:HIGH:COUNT (0:1:5); got " +
                 shownQuoted(text);
        return false;
    }
    axis->label = text.substr(0, equals);
    axis->values.clear();
    const std::string values = text.substr(equals + 1);
    const std::vector<std::string> range = split(values, ':');
    if (range.size() != 1 && range.size() != 3) {
        *error = "LOW:HIGH:COUNT has three parts, as in 0:1:5; got " + shownQuoted(values);
        return false;
    }
    const bool read = range.size() == 3 ? parseRange(range, &axis->values, error)
                                        : parseList(split(values, ','), &axis->values, error);
    if (!read) {
        *error = shownQuoted(axis->label) + ": " + *error;
    }
    return read;
}

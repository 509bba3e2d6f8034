#pragma once
// The options given that would have no effect in the run: each row's first
// need the run does not meet, one line each, in the table's order.

#include <set>
#include <string>
#include <vector>

#include "host/options/option_row.h"

// "--gif-every has no effect without --gif", ...; `options` as the run will
// have them (its mode settled), `given` by long names.
template <class Options>
std::vector<std::string> optionsWithoutEffect(const OptionRows<Options>& rows, const Options& options,
                                              const std::set<std::string>& given)
{
    std::vector<std::string> lines;
    for (const OptionRow<Options>& row : rows) {
        if (given.count(row.name) == 0) {
            continue;
        }
        for (const OptionNeed<Options>& need : row.needs) {
            if (!need.met(options)) {
                lines.push_back(row.name + " has no effect " + need.why);
                break;
            }
        }
    }
    return lines;
}

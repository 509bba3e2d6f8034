#pragma once
// A table of options as --help lists it: under each section's heading, one
// entry per option, its term and its help in two columns, "{default}" in
// the help replaced by the option's default.

#include <cstddef>
#include <string>

#include "host/options/option_row.h"
#include "host/text/help_columns.h"

// `help` with "{default}" replaced by `defaultText`.
std::string helpWithDefault(const std::string& help, const std::string& defaultText);

template <class Options>
std::string optionHelp(const OptionRows<Options>& rows, std::size_t column = kHelpColumn)
{
    std::string text;
    std::string section;
    for (const OptionRow<Options>& row : rows) {
        if (!row.section.empty() && row.section != section) {
            section = row.section;
            text += "\n" + section + ":\n";
        }
        text += helpColumns(row.term(), helpWithDefault(row.help, row.value.defaultText), column);
    }
    return text;
}

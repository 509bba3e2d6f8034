#pragma once
// A command line read against a table of options (option_row.h). An
// option's value is the next argument or follows '=' ("--size=320x240");
// an argument that does not start with '-' (or is "-" alone) is handed to
// the program as it stands. The first fault ends the reading, described for
// the program to word (optionFaultText is the host's wording).

#include <functional>
#include <set>
#include <string>

#include "host/options/option_row.h"

struct OptionFault {
    enum class Kind {
        Unknown,       // no such option
        Twice,         // given twice, and not repeatable
        TakesNoValue,  // a flag given "=value"
        NeedsValue,    // the value missing at the end
        EmptyValue,    // an empty value
        BadValue,      // a value its store refused
        Other,         // a rule or a plain argument refused: `message` says it
    };
    Kind kind = Kind::Other;
    std::string argument;  // as given: "--gif=a.gif"
    std::string name;      // as typed: "--gif", "-h"
    std::string longName;  // the row's: "--help" for "-h"
    std::string value;     // BadValue: the value refused
    std::string wants;     // BadValue: what it should have been
    std::string message;   // Other
};

// The host's one line for `fault`, without the program's name.
std::string optionFaultText(const OptionFault& fault);

// An argument that is no option; false with `error` when it is refused.
using PlainArgument = std::function<bool(const std::string& argument, std::string* error)>;

namespace option_parsing {

// An argument split into the option's name and the value after '=' (only
// for "--name=value").
struct SplitArgument {
    std::string name;
    bool hasValue = false;
    std::string value;
};

bool isOption(const std::string& argument);
SplitArgument split(const std::string& argument);
// The value of `option` (which takes one), from after '=' or the next
// argument (moving `*index` past it); false with `fault`.
bool takeValue(const SplitArgument& option, int argc, const char* const* argv, int* index, std::string* value,
               OptionFault* fault);

template <class Options>
const OptionRow<Options>* find(const OptionRows<Options>& rows, const std::string& name)
{
    for (const OptionRow<Options>& row : rows) {
        if (name == row.name || (!row.shortName.empty() && name == row.shortName)) {
            return &row;
        }
    }
    return nullptr;
}

// One option argument, at `*index`: found, its value taken and stored.
template <class Options>
bool readOption(const OptionRows<Options>& rows, int argc, const char* const* argv, int* index, Options* options,
                std::set<std::string>* given, OptionFault* fault)
{
    fault->argument = argv[*index];
    const SplitArgument option = split(fault->argument);
    fault->name = option.name;
    const OptionRow<Options>* row = find(rows, option.name);
    if (row == nullptr) {
        fault->kind = OptionFault::Kind::Unknown;
        return false;
    }
    fault->longName = row->name;
    if (!given->insert(row->name).second && !row->repeatable) {
        fault->kind = OptionFault::Kind::Twice;
        return false;
    }
    std::string value;
    if (!row->takesValue() && option.hasValue) {
        fault->kind = OptionFault::Kind::TakesNoValue;
        return false;
    }
    if (row->takesValue() && !takeValue(option, argc, argv, index, &value, fault)) {
        return false;
    }
    if (!row->value.store(*options, value, &fault->wants)) {
        fault->kind = OptionFault::Kind::BadValue;
        fault->value = value;
        return false;
    }
    return true;
}

// Each rule of an option given, in the table's order.
template <class Options>
bool keepRules(const OptionRows<Options>& rows, const Options& options, const std::set<std::string>& given,
               OptionFault* fault)
{
    for (const OptionRow<Options>& row : rows) {
        if (row.rule && given.count(row.name) != 0 && !row.rule(options, given, &fault->message)) {
            fault->kind = OptionFault::Kind::Other;
            return false;
        }
    }
    return true;
}

}  // namespace option_parsing

// Reads argv[1..argc) into `options` by `rows`, handing plain arguments to
// `plain`, then keeps every given option's rule. `given`: the options given,
// by their long names. False with `fault`.
template <class Options>
bool parseOptions(const OptionRows<Options>& rows, int argc, const char* const* argv, const PlainArgument& plain,
                  Options* options, std::set<std::string>* given, OptionFault* fault)
{
    for (int i = 1; i < argc; ++i) {
        if (!option_parsing::isOption(argv[i])) {
            if (!plain(argv[i], &fault->message)) {
                fault->kind = OptionFault::Kind::Other;
                return false;
            }
        } else if (!option_parsing::readOption(rows, argc, argv, &i, options, given, fault)) {
            return false;
        }
    }
    return option_parsing::keepRules(rows, *options, *given, fault);
}

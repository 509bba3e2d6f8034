#pragma once
// One option of a program's command line, as one row of its table: its
// name, its argument, its help, its default and range, how its value is
// stored, what it needs to have an effect, and the rule it keeps with the
// others. The parser, --help, the no-effect warnings and the docs' test all
// read the same rows (option_parsing.h, option_help.h, option_needs.h).

#include <functional>
#include <set>
#include <string>
#include <vector>

// Something an option needs to have any effect: `met` says whether the run
// has it; `why` ends the warning ("--gif-every has no effect without --gif").
template <class Options>
struct OptionNeed {
    std::function<bool(const Options&)> met;
    std::string why;
};

// How a value is taken: stored into the options, false with `wants` saying
// what it should have been; and the default and range --help and the docs
// show, read from the options' own defaults.
template <class Options>
struct OptionValue {
    std::function<bool(Options& options, const std::string& value, std::string* wants)> store;
    std::string defaultText;  // empty: none to show
    std::string range;        // empty: none to show
};

template <class Options>
struct OptionRow {
    // A rule the option keeps with the others, checked after every argument
    // is read, when this option was given; false with `error`.
    using Rule = std::function<bool(const Options&, const std::set<std::string>& given, std::string* error)>;

    std::string section;         // the --help heading it is listed under; empty: none
    std::string name;            // "--size"
    std::string shortName;       // "-h", or empty
    std::string argument;        // "WxH" for an option with a value; empty for a flag
    std::string help;            // '\n' continues on a further line; "{default}" is its default
    OptionValue<Options> value;  // a flag's store ignores the value
    std::vector<OptionNeed<Options>> needs;
    Rule rule;                // may be empty
    bool repeatable = false;  // else given twice is an error

    bool takesValue() const { return !argument.empty(); }
    // "--size WxH", "-h, --help": the option as --help and the docs show it.
    std::string term() const
    {
        std::string text = shortName.empty() ? name : shortName + ", " + name;
        return argument.empty() ? text : text + " " + argument;
    }
};

template <class Options>
using OptionRows = std::vector<OptionRow<Options>>;

// The rows of a part of the options (`Inner`, held in `Outer` as `member`)
// as rows of the whole: a room's own options in the program's table.
template <class Outer, class Inner>
OptionRows<Outer> liftedRows(const OptionRows<Inner>& rows, Inner Outer::*member)
{
    OptionRows<Outer> lifted;
    for (const OptionRow<Inner>& row : rows) {
        OptionRow<Outer> outer;
        outer.section = row.section;
        outer.name = row.name;
        outer.shortName = row.shortName;
        outer.argument = row.argument;
        outer.help = row.help;
        outer.value.defaultText = row.value.defaultText;
        outer.value.range = row.value.range;
        const auto store = row.value.store;
        outer.value.store = [store, member](Outer& o, const std::string& value, std::string* wants) {
            return store(o.*member, value, wants);
        };
        for (const OptionNeed<Inner>& need : row.needs) {
            const auto met = need.met;
            outer.needs.push_back({[met, member](const Outer& o) { return met(o.*member); }, need.why});
        }
        if (row.rule) {
            const auto rule = row.rule;
            outer.rule = [rule, member](const Outer& o, const std::set<std::string>& given, std::string* error) {
                return rule(o.*member, given, error);
            };
        }
        outer.repeatable = row.repeatable;
        lifted.push_back(std::move(outer));
    }
    return lifted;
}

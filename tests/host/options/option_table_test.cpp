// The option machinery both programs read their command lines with, on a
// small table of its own: how arguments are split, taken and refused, how
// rules and needs are kept, and how a part's rows join the whole.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/options/option_help.h"
#include "host/options/option_needs.h"
#include "host/options/option_parsing.h"
#include "host/options/option_values.h"

namespace {

// Stands for a group of settings with rows of its own, which know nothing of the Options around
// it.
struct Part {
    std::string file;
    int every = 3;
};

// The initial values double as the documented defaults: the table's default texts, such as "7" for
// count, are expected to follow them.
struct Options {
    bool quiet = false;
    int count = 7;
    std::vector<std::string> only;
    std::vector<std::string> plain;
    Part part;
};

// The order of the rows matters, because a test looks them up by index: --count is 1 and --every
// is 4.
OptionRows<Options> rows()
{
    OptionRow<Options> quiet;
    quiet.name = "--quiet";
    quiet.shortName = "-q";
    quiet.help = "say less";
    quiet.value = flagValue(&Options::quiet);
    OptionRow<Options> count;
    count.name = "--count";
    count.argument = "N";
    count.help = "how many (default {default})";
    count.value = wholeValue(&Options::count, 1, 9);
    // The error is written whatever the verdict, so it means something only when the rule returns
    // false.
    count.rule = [](const Options& o, const std::set<std::string>& given, std::string* error) {
        *error = "--count with --quiet says nothing";
        return !(o.quiet && given.count("--quiet") != 0);
    };
    OptionRow<Options> only;
    only.name = "--only";
    only.argument = "GLOB";
    only.value = listedValue(&Options::only);
    only.repeatable = true;
    OptionRows<Options> all = {quiet, count, only};

    OptionRow<Part> file;
    file.name = "--file";
    file.argument = "FILE";
    file.value = textValue(&Part::file);
    OptionRow<Part> every;
    every.name = "--every";
    every.argument = "N";
    every.value = wholeValue(&Part::every, 1, 100);
    // An unmet need does not fail the parse. Its text completes a notice instead: "--every has no
    // effect without --file".
    every.needs.push_back({[](const Part& p) { return !p.file.empty(); }, "without --file"});
    // The rows written for Part become rows for Options by way of the member pointer, so their
    // values, defaults and needs all work on Options::part.
    for (OptionRow<Options>& row : liftedRows(OptionRows<Part>{file, every}, &Options::part)) {
        all.push_back(row);
    }
    return all;
}

struct Parsed {
    bool ok;
    Options options;
    std::set<std::string> given;
    std::string error;
};

// Takes the arguments without the program's name, which it puts in front as argv has it. The error
// stays empty on success.
Parsed parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "program");
    Parsed parsed{false, {}, {}, ""};
    // Stores the argument before judging it, so a refused empty one still ends up in plain. As
    // with the rule above, the error counts only on a false return.
    const PlainArgument plain = [&parsed](const std::string& argument, std::string* error) {
        *error = "no empty argument";
        parsed.options.plain.push_back(argument);
        return !argument.empty();
    };
    OptionFault fault;
    parsed.ok = parseOptions(rows(), static_cast<int>(args.size()), args.data(), plain, &parsed.options, &parsed.given,
                             &fault);
    parsed.error = parsed.ok ? "" : optionFaultText(fault);
    return parsed;
}

TEST(OptionTable, TakesValuesSeparateOrAfterEqualsAndPlainArgumentsAsTheyStand)
{
    const Parsed p = parse({"a", "--count=4", "--only", "x", "-", "--only=y", "--file", "f", "--every", "9"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.count, 4);
    EXPECT_FALSE(p.options.quiet);
    EXPECT_TRUE(parse({"-q"}).options.quiet) << "by its short name";
    EXPECT_EQ(p.options.only, (std::vector<std::string>{"x", "y"})) << "a repeatable option gathers each value";
    EXPECT_EQ(p.options.plain, (std::vector<std::string>{"a", "-"})) << "'-' alone is no option";
    EXPECT_EQ(p.options.part.file, "f") << "a part's row stores into the part";
    EXPECT_EQ(p.options.part.every, 9);
    // A set of long names: --only was given twice but appears once, and --quiet, left at its
    // default, is absent.
    EXPECT_EQ(p.given, (std::set<std::string>{"--count", "--only", "--file", "--every"}));
    EXPECT_EQ(parse({"-q"}).given, std::set<std::string>{"--quiet"}) << "given by long names";
}

TEST(OptionTable, RefusesEachFaultWithOneLine)
{
    // The texts are compared whole, so a change of wording must be made here too. "-q" with
    // "--quiet" counts as a repeat because both name one option. In the last case -q comes after
    // --count and is still refused, so the rule has to judge the finished line, not just what
    // preceded its option.
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--nope"}, "unknown option \"--nope\" (see --help)"},
        {{"--count", "2", "--count=3"}, "option --count is given twice"},
        {{"-q", "--quiet"}, "option --quiet is given twice"},
        {{"--quiet=yes"}, "option --quiet takes no value"},
        {{"--count"}, "option --count needs a value"},
        {{"--count="}, "option --count needs a value; got an empty one"},
        {{"--count", "10"}, "--count wants a whole number from 1 to 9; got \"10\""},
        {{"--every", "x"}, "--every wants a whole number from 1 to 100; got \"x\""},
        {{""}, "no empty argument"},
        {{"--count", "2", "-q"}, "--count with --quiet says nothing"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.error;
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(OptionTable, DefaultsAndRangesComeFromTheOptionsThemselves)
{
    const OptionRows<Options> table = rows();
    EXPECT_EQ(table[1].value.defaultText, "7");
    EXPECT_EQ(table[1].value.range, "1 to 9");
    EXPECT_EQ(table[4].value.defaultText, "3") << "a part's default, from the part";
    const std::string help = optionHelp(table);
    // The help text starts in the same column in both rows: "--count N" is 9 characters and 13
    // blanks, "-q, --quiet" 11 and 11. The {default} mark has become 7.
    EXPECT_NE(help.find("  --count N             how many (default 7)\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  -q, --quiet           say less\n"), std::string::npos) << help;
}

TEST(OptionTable, AnOptionGivenWithoutWhatItNeedsIsNamed)
{
    const Parsed idle = parse({"--every", "5"});
    ASSERT_TRUE(idle.ok) << idle.error;
    EXPECT_EQ(optionsWithoutEffect(rows(), idle.options, idle.given),
              std::vector<std::string>{"--every has no effect without --file"});
    const Parsed acting = parse({"--every", "5", "--file", "f"});
    ASSERT_TRUE(acting.ok) << acting.error;
    EXPECT_TRUE(optionsWithoutEffect(rows(), acting.options, acting.given).empty());
    // Here every is 3 by default and file is empty, so the need is unmet; nothing is reported
    // because --every is not in given.
    const Parsed notGiven = parse({});
    EXPECT_TRUE(optionsWithoutEffect(rows(), notGiven.options, notGiven.given).empty()) << "only what is given";
}

}  // namespace

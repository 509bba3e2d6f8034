/*
 * Turns the command line into ValidatorOptions, picks the checks whose names match the filter,
 * runs them in turn and prints a line for each and a summary. One table of option rows serves both
 * the parser and the help text, so the two cannot drift apart. runValidator copies the options
 * into CheckSettings, and runOne decides whether a check runs in this process, in one child, or in
 * one child per seed. The verdicts are tallied, and the tally of failures decides the exit status.
 */
#include "host/validate/validator_run.h"

#include <fnmatch.h>

#include <ostream>
#include <set>
#include <utility>

#include "host/options/option_help.h"
#include "host/options/option_parsing.h"
#include "host/options/option_values.h"
#include "host/text/counted_noun.h"
#include "host/validate/check_families.h"
#include "host/validate/check_sessions.h"

namespace {

// An empty filter chooses every check, and otherwise one matching glob is enough. The glob must
// match the whole name: "family.*" matches "family.what", while "family" alone does not.
bool chosen(const ValidationCheck& check, const std::vector<std::string>& only)
{
    if (only.empty()) {
        return true;
    }
    for (const std::string& glob : only) {
        if (fnmatch(glob.c_str(), check.name, 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

using Row = OptionRow<ValidatorOptions>;

// The validator's help has a column of its own.
constexpr std::size_t kValidatorHelpColumn = 22;

Row row(const char* name, const char* argument, std::string help, OptionValue<ValidatorOptions> value)
{
    Row made;
    made.name = name;
    made.argument = argument;
    made.help = std::move(help);
    made.value = std::move(value);
    // An option given again takes the place of the first, as it always has.
    made.repeatable = true;
    return made;
}

OptionRows<ValidatorOptions> makeRows()
{
    // Built apart from the list because it is the one row that also gets a short name; its place
    // at the end of the list puts it last in the help.
    Row help = row("--help", "", "this text", flagValue(&ValidatorOptions::help));
    help.shortName = "-h";
    return {
        row("--list", "", "describe the checks and exit", flagValue(&ValidatorOptions::list)),
        row("--only", "NAME-GLOB",
            "run only the checks whose name matches (repeatable;\n"
            "a glob after PLUGIN.so does the same)",
            listedValue(&ValidatorOptions::only)),
        row("--only-failed", "", "print only the checks that failed", flagValue(&ValidatorOptions::onlyFailed)),
        row("--quick", "", "short sessions and one seed, for the edit loop", flagValue(&ValidatorOptions::quick)),
        row("--strict", "", "long sessions and ten seeds, before a release", flagValue(&ValidatorOptions::strict)),
        row("--seed", "N", "play only random session N (the replay of a failure)",
            wholeValue(&ValidatorOptions::seed, 1, 1000000)),
        row("--session-out", "PATH", "write a failing random session there (default: kept\nin the check's own folder)",
            textValue(&ValidatorOptions::sessionOut)),
        row("--host", "PATH", "the modeler-host that runs the checks (default: beside\nthis program)",
            textValue(&ValidatorOptions::hostPath)),
        row("--in-process", "", "run the checks in this process, for a debugger",
            flagValue(&ValidatorOptions::inProcess)),
        row("--step-timeout", "S", "the longest one entry-point call may take (default {default})",
            positiveValue(&ValidatorOptions::limits, &CheckLimits::stepSeconds)),
        row("--timeout-scale", "F", "multiply every check's own timeout by F",
            positiveValue(&ValidatorOptions::limits, &CheckLimits::scale)),
        row("--modeler", "PATH",
            "the drawing library (default: ../lib/libmodeler.so from\n"
            "this program's folder, else the library path)",
            textValue(&ValidatorOptions::modelerPath)),
        help,
    };
}

// The validator's own words for the faults it has always named so.
std::string validatorFaultText(const OptionFault& fault)
{
    // Three kinds of fault get the validator's own wording; the others fall through to the text
    // shared by the option parser's users.
    switch (fault.kind) {
    case OptionFault::Kind::Unknown: return "unknown option " + fault.argument + " (see --help)";
    case OptionFault::Kind::NeedsValue: return fault.name + " needs a value";
    case OptionFault::Kind::BadValue: return fault.name + " needs " + fault.wants + ", not \"" + fault.value + "\"";
    default: return optionFaultText(fault);
    }
}

}  // namespace

const OptionRows<ValidatorOptions>& validatorOptionRows()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid for the parser and the help alike.
    static const OptionRows<ValidatorOptions> rows = makeRows();
    return rows;
}

bool parseValidatorOptions(int argc, char** argv, ValidatorOptions* options, std::string* error)
{
    // The first plain argument is the plug-in, the rest are name globs.
    const PlainArgument plain = [options](const std::string& argument, std::string*) {
        // An empty pluginPath means that no plug-in has been seen yet. With "a.so x y" the path
        // becomes a.so, and x and y join the same list that --only fills, so a check matching any
        // of them runs.
        if (options->pluginPath.empty()) {
            options->pluginPath = argument;
        } else {
            options->only.push_back(argument);
        }
        return true;
    };
    std::set<std::string> given;
    OptionFault fault;
    if (!parseOptions(validatorOptionRows(), argc, argv, plain, options, &given, &fault)) {
        *error = validatorFaultText(fault);
        return false;
    }
    // Tested once the whole line is parsed, so the order of the two options does not matter.
    if (options->quick && options->strict) {
        *error = "--quick and --strict ask for different strictness; give one";
        return false;
    }
    // Help and the list of checks load no plug-in, so only a real run insists on a path.
    if (!options->help && !options->list && options->pluginPath.empty()) {
        *error = "no plug-in given: modeler-validate PLUGIN.so (see --help)";
        return false;
    }
    return true;
}

void printValidatorHelp(std::ostream& out)
{
    out << "usage: modeler-validate [options] PLUGIN.so [NAME-GLOB...]\n"
           "Runs named checks of a model plug-in, each in a process of its own with a\n"
           "timeout, and prints each as passed, failed (with the reason) or skipped.\n"
           "Exit status: 0 when no check failed, 1 when one did, 2 for bad usage.\n\n"
        << optionHelp(validatorOptionRows(), kValidatorHelpColumn);
}

namespace {

// Quick would win if both flags were set, but parseValidatorOptions refuses that pair beforehand.
Strictness strictnessOf(const ValidatorOptions& options)
{
    return options.quick ? Strictness::Quick : options.strict ? Strictness::Strict : Strictness::Default;
}

// The command that plays the failing seed alone, and the file the host replays.
std::string replayText(const ValidatorOptions& options, const ValidationCheck& check, unsigned seed,
                       const std::string& sessionFile)
{
    // The text is appended to a failure's reason, hence the leading semicolon.
    std::string text = "; replay: modeler-validate " + options.pluginPath + " --only " + check.name + " --seed " +
                       std::to_string(seed);
    // The strictness is repeated because the session's length follows it: the seed alone, played
    // at another strictness, would not replay the same session.
    text += options.quick ? " --quick" : options.strict ? " --strict" : "";
    if (!sessionFile.empty()) {
        text += ", or modeler-host " + options.pluginPath + " --session " + sessionFile;
    }
    return text;
}

// One check: in this process, in one child, or in one child per seed.
CheckOutcome runOne(const ValidationCheck& check, const ValidatorOptions& options, const CheckSettings& settings)
{
    // Here a perSeed check runs just once, with the seed from the command line or 0 when none was
    // given, and the limits are not handed on.
    if (options.inProcess) {
        return runCheckInProcess(check, settings);
    }
    CheckLimits limits = options.limits;
    // The host's path travels inside the limits, so it is set on a local copy and the caller's
    // options stay untouched.
    limits.hostPath = options.hostPath;
    if (!check.perSeed) {
        return runCheckInChild(check, settings, limits, options.sessionOut).outcome;
    }
    const unsigned seeds = static_cast<unsigned>(sessionSizes(settings.strictness).seeds);
    // With --seed 7 both bounds are 7 and one child runs. Without it the seeds run from 1 up to
    // the strictness's count, so a count of ten plays 1 to 10.
    const unsigned first = options.seed > 0 ? static_cast<unsigned>(options.seed) : 1;
    const unsigned last = options.seed > 0 ? first : seeds;
    for (unsigned seed = first; seed <= last; ++seed) {
        CheckSettings seeded = settings;
        seeded.seed = seed;
        ChildOutcome child = runCheckInChild(check, seeded, limits, options.sessionOut);
        // The first failing seed gives the whole check its verdict, and later seeds are not
        // played. The reason gains the command that replays this seed alone.
        if (child.outcome.verdict == Verdict::Failed) {
            child.outcome.reason += replayText(options, check, seed, child.sessionFile);
            return child.outcome;
        }
    }
    return passed();
}

}  // namespace

int runValidator(const ValidatorOptions& options, std::ostream& out, std::ostream& err)
{
    std::vector<const ValidationCheck*> checks;
    for (const ValidationCheck& check : allChecks()) {
        if (chosen(check, options.only)) {
            checks.push_back(&check);
        }
    }
    // Comes before the listing, so --list with a filter that matches nothing also ends with 2.
    if (checks.empty()) {
        err << "modeler-validate: no check matches the filter (see --list)\n";
        return 2;
    }
    if (options.list) {
        for (const ValidationCheck* check : checks) {
            out << check->name << "\n    " << check->catches << "\n";
        }
        return 0;
    }
    CheckSettings settings{options.pluginPath,
                           options.modelerPath,
                           options.startFolder,
                           strictnessOf(options),
                           static_cast<unsigned>(options.seed),
                           ""};
    // Indexed by the Verdict's number: 0 passed, 1 failed, 2 skipped. A change to the order or
    // size of that enum must be followed here and in the summary line.
    int counts[3] = {0, 0, 0};
    for (const ValidationCheck* check : checks) {
        const CheckOutcome outcome = runOne(*check, options, settings);
        ++counts[static_cast<int>(outcome.verdict)];
        // The verdict has been counted by now, so the summary still includes the checks that are
        // not printed.
        if (options.onlyFailed && outcome.verdict != Verdict::Failed) {
            continue;
        }
        // The three words are seven characters wide, so the names after them line up.
        const char* word = outcome.verdict == Verdict::Passed   ? "passed "
                           : outcome.verdict == Verdict::Failed ? "FAILED "
                                                                : "skipped";
        out << word << " " << check->name;
        if (!outcome.reason.empty()) {
            out << ": " << outcome.reason;
        }
        // Flushed after each check, so that progress shows at once even when the output goes to a
        // pipe or a file.
        out << "\n" << std::flush;
    }
    out << countedNoun(counts[0], "check") << " passed, " << counts[1] << " failed, " << counts[2] << " skipped\n";
    // Skipped checks do not affect the exit status.
    return counts[1] > 0 ? 1 : 0;
}

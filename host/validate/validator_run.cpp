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

namespace {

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
    Row help = row("--help", "", "this text", flagValue(&ValidatorOptions::help));
    help.shortName = "-h";
    return {
        row("--list", "", "describe the checks and exit", flagValue(&ValidatorOptions::list)),
        row("--only", "NAME-GLOB",
            "run only the checks whose name matches (repeatable;\n"
            "a glob after PLUGIN.so does the same)",
            listedValue(&ValidatorOptions::only)),
        row("--only-failed", "", "print only the checks that failed", flagValue(&ValidatorOptions::onlyFailed)),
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
    static const OptionRows<ValidatorOptions> rows = makeRows();
    return rows;
}

bool parseValidatorOptions(int argc, char** argv, ValidatorOptions* options, std::string* error)
{
    // The first plain argument is the plug-in, the rest are name globs.
    const PlainArgument plain = [options](const std::string& argument, std::string*) {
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

int runValidator(const ValidatorOptions& options, std::ostream& out, std::ostream& err)
{
    std::vector<const ValidationCheck*> checks;
    for (const ValidationCheck& check : allChecks()) {
        if (chosen(check, options.only)) {
            checks.push_back(&check);
        }
    }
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
    CheckSettings settings{options.pluginPath, options.modelerPath, options.startFolder};
    int counts[3] = {0, 0, 0};
    for (const ValidationCheck* check : checks) {
        const CheckOutcome outcome = options.inProcess ? runCheckInProcess(*check, settings)
                                                       : runCheckInChild(*check, settings, options.limits);
        ++counts[static_cast<int>(outcome.verdict)];
        if (options.onlyFailed && outcome.verdict != Verdict::Failed) {
            continue;
        }
        const char* word = outcome.verdict == Verdict::Passed   ? "passed "
                           : outcome.verdict == Verdict::Failed ? "FAILED "
                                                                : "skipped";
        out << word << " " << check->name;
        if (!outcome.reason.empty()) {
            out << ": " << outcome.reason;
        }
        out << "\n" << std::flush;
    }
    out << countedNoun(counts[0], "check") << " passed, " << counts[1] << " failed, " << counts[2] << " skipped\n";
    return counts[1] > 0 ? 1 : 0;
}

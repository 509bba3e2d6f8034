#include "host/validate/validator_run.h"

#include <fnmatch.h>

#include <ostream>

#include "host/text/counted_noun.h"
#include "host/text/number_parser.h"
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

bool parseValidatorOptions(int argc, char** argv, ValidatorOptions* options, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* into) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *into = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--list") {
            options->list = true;
        } else if (arg == "--only-failed") {
            options->onlyFailed = true;
        } else if (arg == "--in-process") {
            options->inProcess = true;
        } else if (arg == "--only") {
            if (!value(&text)) {
                return false;
            }
            options->only.push_back(text);
        } else if (arg == "--modeler") {
            if (!value(&options->modelerPath)) {
                return false;
            }
        } else if (arg == "--step-timeout" || arg == "--timeout-scale") {
            double seconds = 0;
            if (!value(&text)) {
                return false;
            }
            if (!parseReal(text, &seconds) || !(seconds > 0)) {
                *error = arg;
                *error += " needs a positive number, not \"" + text + "\"";
                return false;
            }
            (arg == "--step-timeout" ? options->limits.stepSeconds : options->limits.scale) = seconds;
        } else if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option " + arg + " (see --help)";
            return false;
        } else if (options->pluginPath.empty()) {
            options->pluginPath = arg;
        } else {
            options->only.push_back(arg);
        }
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
           "  --list              describe the checks and exit\n"
           "  --only NAME-GLOB    run only the checks whose name matches (repeatable;\n"
           "                      a glob after PLUGIN.so does the same)\n"
           "  --only-failed       print only the checks that failed\n"
           "  --in-process        run the checks in this process, for a debugger\n"
           "  --step-timeout S    the longest one entry-point call may take (default 10)\n"
           "  --timeout-scale F   multiply every check's own timeout by F\n"
           "  --modeler PATH      the drawing library (default: ../lib/libmodeler.so from\n"
           "                      this program's folder, else the library path)\n";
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

#pragma once
// modeler-validate as a whole: its options, the checks chosen by them, each
// run and printed as it ends, and the exit status.

#include <iosfwd>
#include <string>
#include <vector>

#include "host/options/option_row.h"
#include "host/validate/check_process.h"

struct ValidatorOptions {
    std::string pluginPath;
    std::string modelerPath;        // empty: beside the validator, then the library path
    std::string startFolder;        // the folder the validator was started in
    std::vector<std::string> only;  // name globs; empty: every check
    bool list = false;              // describe the checks instead of running them
    bool onlyFailed = false;        // print only the failed checks (and the summary)
    bool inProcess = false;         // no child processes, for a debugger
    bool help = false;
    bool quick = false;      // --quick: the author's edit loop
    bool strict = false;     // --strict: before a release
    int seed = 0;            // --seed: the one random session to play; 0: every seed
    std::string sessionOut;  // --session-out: where a failing session is written
    std::string hostPath;    // --host; empty: modeler-host beside the validator
    CheckLimits limits;
};

// Every option, in --help's order (host/options/option_row.h).
const OptionRows<ValidatorOptions>& validatorOptionRows();

// False with `error` for an option it does not know, a missing or bad value,
// or no plug-in.
bool parseValidatorOptions(int argc, char** argv, ValidatorOptions* options, std::string* error);
void printValidatorHelp(std::ostream& out);

// Runs (or lists) the chosen checks; the exit status: 0 when none failed,
// 1 when one did, 2 when no check matches the filter.
int runValidator(const ValidatorOptions& options, std::ostream& out, std::ostream& err);

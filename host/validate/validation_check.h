#pragma once
// One named check of a plug-in: what it runs, what it catches, and the
// verdict it gives. Each check runs in a process of its own
// (check_process.h), so it may load the plug-in afresh and let it crash.

#include <string>

struct CheckSettings {
    std::string pluginPath;   // absolute, or a bare name for the loader's search
    std::string modelerPath;  // the same
    std::string startFolder;  // where the validator was started; each check runs in a fresh folder of its own
};

enum class Verdict { Passed, Failed, Skipped };

struct CheckOutcome {
    Verdict verdict = Verdict::Passed;
    std::string reason;  // one line: why it failed or was skipped
};

struct ValidationCheck {
    const char* name;     // "family.what", the filter matches it
    const char* catches;  // one line for --list
    // The longest the whole check may take, in seconds.
    double timeoutSeconds;
    CheckOutcome (*run)(const CheckSettings& settings);
};

inline CheckOutcome passed() { return {}; }
inline CheckOutcome failed(std::string reason) { return {Verdict::Failed, std::move(reason)}; }
inline CheckOutcome skipped(std::string reason) { return {Verdict::Skipped, std::move(reason)}; }

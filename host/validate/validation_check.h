#pragma once
// One named check of a plug-in: what it runs, what it catches, and the
// verdict it gives. Each check runs in a process of its own
// (check_process.h), so it may load the plug-in afresh and let it crash.

#include <string>

// How hard the checks look: quick for the author's edit loop, the default,
// strict before a release. The sessions' lengths and the seeds follow it.
enum class Strictness { Quick, Default, Strict };

struct CheckSettings {
    std::string pluginPath;   // absolute, or a bare name for the loader's search
    std::string modelerPath;  // the same
    std::string startFolder;  // where the validator was started; each check runs in a fresh folder of its own
    Strictness strictness = Strictness::Default;
    unsigned seed = 0;  // the one random session to play; 0: every seed of the strictness
    // The check's own folder (the parent of the plug-in's work folder, the
    // folder it runs in), where a failing session's file is written for
    // its replay; empty in --in-process.
    std::string checkFolder;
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
    // Run once per seed of the strictness (CheckSettings::seed), each in a
    // process of its own, the first failure its verdict.
    bool perSeed = false;
};

inline CheckOutcome passed() { return {}; }
inline CheckOutcome failed(std::string reason) { return {Verdict::Failed, std::move(reason)}; }
inline CheckOutcome skipped(std::string reason) { return {Verdict::Skipped, std::move(reason)}; }

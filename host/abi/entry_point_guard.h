#pragma once
// Naming the plug-in's entry point when the plug-in crashes. A plug-in runs
// in the host's process, so a crash in it ends the host; the host can still
// say first which entry point was running and which signal came, as one
// line on stderr, before the signal takes its default course (so the exit
// status still tells the signal).

// Installs the report for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, on
// a stack of its own (a plug-in may crash by running out of stack). A crash
// outside every entry point is left to the default action, unreported.
void reportPluginCrashes();

// Marks an entry point as running for as long as the object lives.
class EntryPointCall {
public:
    explicit EntryPointCall(const char* name);
    ~EntryPointCall();
    EntryPointCall(const EntryPointCall&) = delete;
    EntryPointCall& operator=(const EntryPointCall&) = delete;

private:
    const char* previous_;
    double previousStart_;
};

// The entry point running now ("redraw_driver"), or null, and for how many
// seconds it has run. Both may be called from a signal handler.
const char* runningEntryPoint();
double runningEntryPointSeconds();

// The plug-in's entry point is over, though it did not return (it ended the
// process): nothing is running from here on.
void forgetRunningEntryPoint();

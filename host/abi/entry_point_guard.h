#pragma once
// Naming the plug-in's entry point when the plug-in crashes. A plug-in runs
// in the host's process, so a crash in it ends the host; the host can still
// say first which entry point was running (or that a thread of the plug-in
// crashed) and which signal came, as one line on stderr with what the run
// leaves behind (left_behind.h), before the signal takes its default course
// (so the exit status still tells the signal).

// Installs the report for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, on
// a stack of its own (a plug-in may crash by running out of stack). A crash
// outside the plug-in (in the host, or a library under a tight ulimit -v) is
// reported too, as the host's own. Installing it again restores it. The
// calling thread is taken as the drawing thread, the one that calls the
// plug-in's entry points.
void reportPluginCrashes();
bool onDrawingThread();

// The calling thread is one the plug-in started (host/app/thread_interposer.cpp
// marks it): a thread started in an entry point, or by such a thread.
void markPluginThread();
bool onPluginThread();
// Whether a thread started now, from the calling thread, is the plug-in's.
bool startingPluginThread();

// Run after each outermost entry point returns, with its name: the host
// takes back what a plug-in may have changed of the process (its signal
// handling, its standard streams). Null: none.
void setAfterEntryPoint(void (*restore)(const char* entryPoint));

// Marks an entry point as running for as long as the object lives.
class EntryPointCall {
public:
    explicit EntryPointCall(const char* name);
    ~EntryPointCall();
    EntryPointCall(const EntryPointCall&) = delete;
    EntryPointCall& operator=(const EntryPointCall&) = delete;

private:
    const char* name_;
    const char* previous_;
    double previousStart_;
    int exceptionsBefore_;
};

// The entry point running now ("redraw_driver"), or null, and for how many
// seconds it has run. Both may be called from a signal handler.
const char* runningEntryPoint();
double runningEntryPointSeconds();

// The entry point an exception first left, which the boundary forbids (it
// then reaches the top of the run), or null.
const char* exceptionEscapedFrom();

// The plug-in's entry point is over, though it did not return (it ended the
// process): nothing is running from here on.
void forgetRunningEntryPoint();

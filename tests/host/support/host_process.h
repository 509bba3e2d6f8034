#pragma once
// Running modeler-host as a user would: a child process with its own
// working directory and environment, its output captured.

#include <sys/types.h>

#include <string>
#include <vector>

struct HostRun {
    int status = -1;  // exit status; -1 if it did not exit normally
    int signal = 0;   // the signal that ended it, or 0
    std::string out;  // stdout
    std::string err;  // stderr
};

struct HostInvocation {
    std::vector<std::string> args;    // argv[0] is the program
    std::string workdir;              // the child's working directory
    std::vector<std::string> setEnv;  // "NAME=VALUE", added or replaced
    bool keepDisplay = false;         // otherwise DISPLAY is removed
    std::string stdinText;            // fed to the child's stdin
    int timeoutSeconds = 120;         // then the child is killed (a hang fails, it does not stall the suite)
};

// Starts the child and waits for it.
HostRun runProcess(const HostInvocation& invocation);

// The lines of a process's output, without their line ends.
std::vector<std::string> lines(const std::string& text);

// The same in two halves, for a test that acts on the child while it runs.
class RunningHost {
public:
    explicit RunningHost(const HostInvocation& invocation);
    ~RunningHost();
    RunningHost(const RunningHost&) = delete;
    RunningHost& operator=(const RunningHost&) = delete;

    pid_t pid() const { return child_; }
    // What the child has written so far, while it runs.
    std::string outSoFar() const;
    std::string errSoFar() const;
    // Waits for the child (killing it after the timeout) and collects its output.
    HostRun wait();

private:
    std::string captureDir_;
    int timeoutSeconds_;
    pid_t child_ = -1;
    bool waited_ = false;
};

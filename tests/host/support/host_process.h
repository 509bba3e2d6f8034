#pragma once
// Running modeler-host as a user would: a child process with its own
// working directory and environment, its output captured.

#include <string>
#include <vector>

struct HostRun {
    int status = -1;  // exit status; -1 if it did not exit normally
    std::string out;  // stdout
    std::string err;  // stderr
};

struct HostInvocation {
    std::vector<std::string> args;     // argv[0] is the program
    std::string workdir;               // the child's working directory
    std::vector<std::string> setEnv;   // "NAME=VALUE", added or replaced
    bool keepDisplay = false;          // otherwise DISPLAY is removed
    std::string stdinText;             // fed to the child's stdin
};

HostRun runProcess(const HostInvocation& invocation);

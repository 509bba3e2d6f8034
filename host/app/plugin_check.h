#pragma once
// A rebuilt plug-in tried in a child process before it replaces the one
// running: modeler-host itself, headless, loading and initialising the
// copy (--list-controls), so that a build that does not load, crashes,
// exits or hangs in its init, or returns false, costs the child and not the
// window. The child runs beside the frames: poll() never waits.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class PluginCheck {
public:
    enum class State { Idle, Running, Passed, Failed };
    // A check that has not finished by then has failed.
    static constexpr std::chrono::seconds kTimeout{30};

    PluginCheck() = default;
    ~PluginCheck();
    PluginCheck(const PluginCheck&) = delete;
    PluginCheck& operator=(const PluginCheck&) = delete;

    // Runs `command` (command[0] by path) in a process group of its own,
    // its standard output discarded, `inherited` handed down under its
    // number. False with reason() when it cannot start.
    bool start(const std::vector<std::string>& command, int inherited);
    // Where the check is; Passed or Failed once, then Idle again.
    State poll();
    // Why the check failed: the child's last line, or its end.
    const std::string& reason() const { return reason_; }

private:
    // The child is over with `status` (waitpid's): its verdict.
    State verdict(int status);
    void stop();

    pid_t child_ = -1;
    int errors_ = -1;  // the child's standard error, a file in memory
    std::chrono::steady_clock::time_point started_;
    std::string reason_;
};

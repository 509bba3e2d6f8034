/*
 * Runs a program as a child process and collects what it prints and how it ends. The constructor
 * writes the child's input to a file, prepares its arguments and environment, then forks and execs
 * it with files as its standard streams. Output can be read from those files while the child runs.
 * Waiting reaps the child, or kills it at the timeout, and returns the collected result.
 */
#include "tests/host/support/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.h"

extern char** environ;

RunningHost::RunningHost(const HostInvocation& invocation) : timeoutSeconds_(invocation.timeoutSeconds)
{
    char pattern[] = "/tmp/host-run-XXXXXX";
    captureDir_ = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    const std::string outPath = captureDir_ + "/stdout";
    const std::string errPath = captureDir_ + "/stderr";
    const std::string inPath = captureDir_ + "/stdin";
    writeTextFile(inPath, invocation.stdinText);

    // Everything the child needs is built before fork: only async-signal-safe
    // calls happen between fork and exec.
    std::vector<std::string> environment;
    // An inherited entry is dropped when setEnv names the same variable, so the child sees only
    // the new value. DISPLAY goes too unless keepDisplay is set, though setEnv can still supply
    // one.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = name == "DISPLAY" && !invocation.keepDisplay;
        for (const std::string& set : invocation.setEnv) {
            replaced = replaced || set.substr(0, set.find('=')) == name;
        }
        if (!replaced) {
            environment.push_back(entry);
        }
    }
    environment.insert(environment.end(), invocation.setEnv.begin(), invocation.setEnv.end());
    // These pointers aim into the strings of `environment`, which must not grow or change from
    // here until the exec.
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = invocation.args;
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    child_ = fork();
    if (child_ == 0) {
        // A child that crashes on purpose leaves no core file behind.
        const struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Close-on-exec: the host gets them as 0, 1 and 2 alone, as from a shell.
        const int in = open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // dup2 clears close-on-exec on the copies, so 0, 1 and 2 survive the exec while the opened
        // descriptors do not.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            (!invocation.workdir.empty() && chdir(invocation.workdir.c_str()) != 0)) {
            // _exit skips the exit handlers and stdio buffers copied from the parent.
            _exit(127);
        }
        // argv[0] must be a path, as execve does not search PATH. It returns only on failure.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

RunningHost::~RunningHost()
{
    // Reaps the child before its capture files are removed.
    if (!waited_) {
        wait();
    }
    std::system(("rm -rf '" + captureDir_ + "'").c_str());
}

std::string RunningHost::outSoFar() const { return readTextFile(captureDir_ + "/stdout"); }

std::string RunningHost::errSoFar() const { return readTextFile(captureDir_ + "/stderr"); }

HostRun RunningHost::wait()
{
    HostRun run;
    waited_ = true;
    // The fork failed, so there is nothing to wait for.
    if (child_ <= 0) {
        return run;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_);
    pid_t done = 0;
    while ((done = waitpid(child_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done == 0) {
        kill(child_, SIGKILL);
        // Blocks until the killed child is reaped; status and signal keep their defaults.
        waitpid(child_, &status, 0);
        run.err = "(killed after " + std::to_string(timeoutSeconds_) + " s)\n";
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    run.out = readTextFile(captureDir_ + "/stdout");
    // Appended, so a timeout note stays ahead of the child's own stderr.
    run.err += readTextFile(captureDir_ + "/stderr");
    return run;
}

HostRun runProcess(const HostInvocation& invocation)
{
    RunningHost host(invocation);
    return host.wait();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b": a final newline adds no empty line.
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

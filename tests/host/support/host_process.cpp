#include "tests/host/support/host_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

extern char** environ;

HostRun runProcess(const HostInvocation& invocation)
{
    ScopedTempDir capture(ScopedTempDir::Enter::No);
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");
    const std::string inPath = capture.file("stdin");
    writeTextFile(inPath, invocation.stdinText);

    // Everything the child needs is built before fork: only async-signal-safe
    // calls happen between fork and exec.
    std::vector<std::string> environment;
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

    const pid_t child = fork();
    if (child == 0) {
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            (!invocation.workdir.empty() && chdir(invocation.workdir.c_str()) != 0)) {
            _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    HostRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = readTextFile(outPath);
    run.err = readTextFile(errPath);
    return run;
}

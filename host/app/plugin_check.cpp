/*
 * Runs a command in a forked child and turns its end into a verdict. start() forks, the child
 * redirects its streams and execs, and poll() then asks after it until it exits or the timeout
 * passes. child_ and errors_ stand for the running child and its captured stderr; stop() releases
 * both and sets them to -1, so calling it again does nothing.
 */
#include "host/app/plugin_check.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/file/whole_file_reading.h"

namespace {

[[noreturn]] void becomeCheck(const std::vector<char*>& argv, int errors, int inherited)
{
    setpgid(0, 0);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    // dup2 leaves close-on-exec off on the new descriptor, so stderr survives the exec although
    // the memory file was opened with MFD_CLOEXEC.
    dup2(errors, STDERR_FILENO);
    // The copy keeps its number: the command names it as /proc/self/fd/N.
    fcntl(inherited, F_SETFD, 0);
    execv(argv[0], argv.data());
    const char* why = std::strerror(errno);
    (void)!write(STDERR_FILENO, "cannot run the check: ", 22);
    (void)!write(STDERR_FILENO, why, std::strlen(why));
    // _exit skips the exit handlers and stdio buffers inherited from the parent; the nonzero
    // status makes verdict() report the line just written.
    _exit(127);
}

// The last line that says something, without the program's name.
std::string lastLine(const std::string& text)
{
    std::size_t end = text.find_last_not_of("\n ");
    if (end == std::string::npos) {
        return "";
    }
    const std::size_t start = text.rfind('\n', end);
    // With no newline before `end`, `start` is npos and `start + 1` wraps to 0, so the length is
    // still right: `end + 1`.
    std::string line = text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
    const std::string program = "modeler-host: ";
    return line.compare(0, program.size(), program) == 0 ? line.substr(program.size()) : line;
}

std::string endText(int status)
{
    if (WIFSIGNALED(status)) {
        return std::string("ended by ") + strsignal(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

PluginCheck::~PluginCheck() { stop(); }

bool PluginCheck::start(const std::vector<std::string>& command, int inherited)
{
    stop();
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    // execv needs the closing null. The array is built before the fork, so the child has nothing
    // to allocate for it.
    argv.push_back(nullptr);
    errors_ = memfd_create("plugin-check-stderr", MFD_CLOEXEC);
    child_ = errors_ < 0 ? -1 : fork();
    if (child_ == 0) {
        becomeCheck(argv, errors_, inherited);
    }
    if (child_ < 0) {
        reason_ = std::string("cannot start its check: ") + std::strerror(errno);
        stop();
        return false;
    }
    started_ = std::chrono::steady_clock::now();
    return true;
}

PluginCheck::State PluginCheck::poll()
{
    if (child_ < 0) {
        return State::Idle;
    }
    int status = 0;
    const pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) {
        // The child is already reaped, so its number may be reused: stop() must not signal it. The
        // verdict comes before stop(), which closes the file it reads.
        child_ = -1;
        const State state = verdict(status);
        stop();
        return state;
    }
    if (std::chrono::steady_clock::now() - started_ < kTimeout) {
        return State::Running;
    }
    reason_ = "its check did not finish in " + std::to_string(kTimeout.count()) + " s (does its init return?)";
    stop();
    return State::Failed;
}

PluginCheck::State PluginCheck::verdict(int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        reason_.clear();
        return State::Passed;
    }
    std::string said;
    // The child wrote through the same open file, so the shared offset stands at the end of its
    // output.
    lseek(errors_, 0, SEEK_SET);
    readWholeFile(errors_, &said);
    const std::string line = lastLine(said);
    reason_ = line.empty() ? "its check ended with " + endText(status) : line;
    return State::Failed;
}

void PluginCheck::stop()
{
    if (child_ > 0) {
        kill(-child_, SIGKILL);
        // The child makes its own group, so early on the group may not exist yet; the second kill
        // reaches the child even then.
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
    if (errors_ >= 0) {
        close(errors_);
        errors_ = -1;
    }
}

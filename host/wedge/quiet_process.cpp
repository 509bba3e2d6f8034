/*
 * Runs one command in a forked child, with its input and output on /dev/null and its standard
 * error in an in-memory file. The parent polls until the child ends or its time is up, then reads
 * that file back and turns the wait status into one number. An in-memory file, unlike a pipe, does
 * not block a child that writes much before the parent reads.
 */
#include "host/wedge/quiet_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string readBack(int fd)
{
    std::string text;
    char buffer[4096];
    // The child's writes moved the offset, which the two processes share.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    return text;
}

[[noreturn]] void becomeChild(const std::vector<std::string>& command, int errors)
{
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    // The duplicate stays open across execv, while the original descriptor closes itself.
    dup2(errors, STDERR_FILENO);
    execv(argv[0], argv.data());
    const std::string line = "cannot run " + command[0] + ": " + std::strerror(errno) + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    // Reached only when execv fails; 127 is the shell's status for a command not found.
    _exit(127);
}

}  // namespace

int runQuietly(const std::vector<std::string>& command, int timeoutSeconds, std::string* errors)
{
    const int capture = memfd_create("check-stderr", MFD_CLOEXEC);
    const pid_t child = capture < 0 ? -1 : fork();
    if (child == 0) {
        becomeChild(command, capture);
    }
    if (child < 0) {
        *errors = std::string("cannot start ") + command[0] + ": " + std::strerror(errno);
        if (capture >= 0) {
            close(capture);
        }
        return -1;
    }
    int status = 0;
    // Polled in short sleeps up to the bound: a plug-in whose init hangs
    // cannot hold the wedge.
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
        // Twenty sleeps of 50 ms make a second, so a timeout of 10 allows about 200 rounds.
        if (waited >= timeoutSeconds * 20) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        poll(nullptr, 0, 50);
    }
    *errors = readBack(capture);
    close(capture);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

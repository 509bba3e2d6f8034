#include "host/validate/check_process.h"

#include <ftw.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>

#include "host/validate/check_progress.h"

namespace {

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// The verdict as the child's last line: "verdict passed|failed|skipped reason".
std::string verdictLine(const CheckOutcome& outcome)
{
    const char* word = outcome.verdict == Verdict::Passed   ? "passed"
                       : outcome.verdict == Verdict::Failed ? "failed"
                                                            : "skipped";
    std::string reason = outcome.reason;
    for (char& c : reason) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return std::string("verdict ") + word + " " + reason + "\n";
}

int removeOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// The check in a fresh folder, removed after it: what the plug-in writes
// where it runs (our own keeps a file there) stays out of the user's folder.
CheckOutcome runInFreshFolder(const ValidationCheck& check, const CheckSettings& settings)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/modeler-validate-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        return skipped("no fresh folder can be made for the check: " + std::string(std::strerror(errno)));
    }
    CheckOutcome outcome;
    if (chdir(pattern.c_str()) != 0) {
        outcome = skipped("the check's fresh folder cannot be entered");
    } else {
        outcome = check.run(settings);
    }
    if (chdir(settings.startFolder.c_str()) != 0) {
        outcome = failed("the folder the validator started in is gone");
    }
    nftw(pattern.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
    return outcome;
}

[[noreturn]] void runChild(const ValidationCheck& check, const CheckSettings& settings, int fd)
{
    setProgressChannel(fd);
    CheckOutcome outcome;
    try {
        outcome = runInFreshFolder(check, settings);
    } catch (const std::exception& e) {
        outcome = failed(std::string("the check stopped on an exception: ") + e.what());
    }
    writeAll(fd, verdictLine(outcome));
    // No exit handlers: the plug-in's destructors are none of the verdict.
    _exit(0);
}

// Where the child last said it was: "in redraw_driver at frame 12 (seed 3)".
std::string placeOf(const std::string& progress)
{
    std::istringstream in(progress);
    std::string at, entry, context;
    int frame = -1;
    in >> at >> entry >> frame;
    std::getline(in, context);
    const size_t start = context.find_first_not_of(' ');
    context = start == std::string::npos ? "" : context.substr(start);
    std::string place = "in " + entry;
    if (frame >= 0) {
        place += " at frame " + std::to_string(frame);
    }
    if (!context.empty()) {
        place += " (" + context + ")";
    }
    return place;
}

std::string numberOfSeconds(double seconds)
{
    std::ostringstream out;
    out << seconds;
    return out.str();
}

}  // namespace

CheckOutcome runCheckInChild(const ValidationCheck& check, const CheckSettings& settings, const CheckLimits& limits)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return failed(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return failed(std::string("cannot fork: ") + std::strerror(errno));
    }
    if (child == 0) {
        close(fds[0]);
        runChild(check, settings, fds[1]);
    }
    close(fds[1]);

    const double start = now();
    double lastProgress = start;
    std::string pending, progress, verdict;
    std::string timeout;
    bool open = true;
    while (open) {
        const double t = now();
        const double checkLeft = check.timeoutSeconds * limits.scale - (t - start);
        const double stepLeft = limits.stepSeconds - (t - lastProgress);
        if (checkLeft <= 0 || stepLeft <= 0) {
            timeout = checkLeft <= 0
                          ? "the check took longer than " + numberOfSeconds(check.timeoutSeconds * limits.scale) + " s"
                          : "no return within " + numberOfSeconds(limits.stepSeconds) + " s";
            kill(child, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const double wait = checkLeft < stepLeft ? checkLeft : stepLeft;
        const int ready = poll(&p, 1, static_cast<int>(wait * 1000) + 1);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            open = false;
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.compare(0, 3, "at ") == 0) {
                progress = line;
                lastProgress = now();
            } else if (line.compare(0, 8, "verdict ") == 0) {
                verdict = line.substr(8);
            }
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}

    const std::string place = progress.empty() ? "" : " " + placeOf(progress);
    if (!timeout.empty()) {
        return failed(timeout + place);
    }
    if (!verdict.empty()) {
        const size_t space = verdict.find(' ');
        const std::string word = verdict.substr(0, space);
        const std::string reason = space == std::string::npos ? "" : verdict.substr(space + 1);
        if (word == "passed") {
            return passed();
        }
        return word == "skipped" ? skipped(reason) : failed(reason);
    }
    if (WIFSIGNALED(status)) {
        return failed(std::string("the plug-in crashed with ") + strsignal(WTERMSIG(status)) + place);
    }
    return failed("the plug-in ended the process with status " + std::to_string(WEXITSTATUS(status)) + place);
}

CheckOutcome runCheckInProcess(const ValidationCheck& check, const CheckSettings& settings)
{
    setProgressChannel(-1);
    return runInFreshFolder(check, settings);
}

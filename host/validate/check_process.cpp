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

// What the parent heard from the child: its last progress line, its verdict
// line, and why the parent stopped listening early, when it did.
struct ChildReport {
    std::string progress;  // "at redraw_driver 12 seed 3"
    std::string verdict;   // "passed|failed|skipped reason"
    std::string timeout;   // the timeout that ended the child, or empty
};

// Reads the child's lines until the pipe closes or a limit runs out, and
// kills the child when one does.
class ChildListener {
public:
    ChildListener(pid_t child, int fd, const ValidationCheck& check, const CheckLimits& limits)
        : child_(child), fd_(fd), checkSeconds_(check.timeoutSeconds * limits.scale), stepSeconds_(limits.stepSeconds)
    {}

    ChildReport listen()
    {
        start_ = lastProgress_ = now();
        while (listenOnce()) {}
        return report_;
    }

private:
    // One wait and one read; false once there is nothing more to listen for.
    bool listenOnce()
    {
        const double t = now();
        const double checkLeft = checkSeconds_ - (t - start_);
        const double stepLeft = stepSeconds_ - (t - lastProgress_);
        if (checkLeft <= 0 || stepLeft <= 0) {
            report_.timeout = checkLeft <= 0 ? "the check took longer than " + numberOfSeconds(checkSeconds_) + " s"
                                             : "no return within " + numberOfSeconds(stepSeconds_) + " s";
            kill(child_, SIGKILL);
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        const double wait = checkLeft < stepLeft ? checkLeft : stepLeft;
        const int ready = poll(&p, 1, static_cast<int>(wait * 1000) + 1);
        if (ready < 0) {
            return errno == EINTR;
        }
        return ready == 0 || readSome();
    }

    bool readSome()
    {
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            return true;
        }
        if (n <= 0) {
            return false;
        }
        pending_.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            takeLine(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        return true;
    }

    void takeLine(const std::string& line)
    {
        if (line.compare(0, 3, "at ") == 0) {
            report_.progress = line;
            lastProgress_ = now();
        } else if (line.compare(0, 8, "verdict ") == 0) {
            report_.verdict = line.substr(8);
        }
    }

    pid_t child_;
    int fd_;
    double checkSeconds_;
    double stepSeconds_;
    double start_ = 0;
    double lastProgress_ = 0;
    std::string pending_;
    ChildReport report_;
};

// The child's own verdict line read back: "passed|failed|skipped reason".
CheckOutcome outcomeOfVerdict(const std::string& verdict)
{
    const size_t space = verdict.find(' ');
    const std::string word = verdict.substr(0, space);
    std::string reason = space == std::string::npos ? "" : verdict.substr(space + 1);
    if (word == "passed") {
        return {Verdict::Passed, std::move(reason)};
    }
    return word == "skipped" ? skipped(std::move(reason)) : failed(std::move(reason));
}

// The check's outcome from what the child said and how it ended.
CheckOutcome outcomeOfChild(const ChildReport& report, int status)
{
    const std::string place = report.progress.empty() ? "" : " " + placeOf(report.progress);
    if (!report.timeout.empty()) {
        return failed(report.timeout + place);
    }
    if (!report.verdict.empty()) {
        return outcomeOfVerdict(report.verdict);
    }
    if (WIFSIGNALED(status)) {
        return failed(std::string("the plug-in crashed with ") + strsignal(WTERMSIG(status)) + place);
    }
    return failed("the plug-in ended the process with status " + std::to_string(WEXITSTATUS(status)) + place);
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
    const ChildReport report = ChildListener(child, fds[0], check, limits).listen();
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return outcomeOfChild(report, status);
}

CheckOutcome runCheckInProcess(const ValidationCheck& check, const CheckSettings& settings)
{
    setProgressChannel(-1);
    return runInFreshFolder(check, settings);
}

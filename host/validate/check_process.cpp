#include "host/validate/check_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/abi/signal_safe_calls.h"
#include "host/text/number_text.h"
#include "host/validate/check_host_mode.h"
#include "host/validate/check_progress.h"
#include "host/validate/check_sessions.h"

namespace {

// Called by nftw for each entry. A result other than 0, as remove gives on failure, stops the
// walk.
int removeOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void removeFolder(const std::string& folder) { nftw(folder.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS); }

// A fresh folder for one check, with the plug-in's work folder inside it;
// empty with `error` when none can be made.
std::string freshFolder(std::string* error)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/modeler-validate-XXXXXX";
    if (!mkdtemp(&pattern[0]) || mkdir((pattern + "/work").c_str(), 0700) != 0) {
        *error = std::string("no fresh folder can be made for the check: ") + std::strerror(errno);
        return "";
    }
    char whole[PATH_MAX];
    return realpath(pattern.c_str(), whole) ? std::string(whole) : pattern;
}

// How long the process `pid`'s main thread (the drawing thread) has waited
// for a CPU, in seconds: the time a busy machine takes from it.
double waitedForCpu(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long running = 0, waiting = 0;
    if (!(in >> running >> waiting)) {
        return 0;
    }
    return static_cast<double>(waiting) * 1e-9;
}

// Where the child last said it was: "in redraw_driver at frame 12 (seed 3)".
std::string placeOf(const std::string& progress)
{
    std::istringstream in(progress);
    std::string at, entry, context;
    int frame = -1;
    in >> at >> entry >> frame;
    std::getline(in, context);
    // getline keeps the space that follows the frame number, so leading spaces are dropped here.
    const size_t start = context.find_first_not_of(' ');
    context = start == std::string::npos ? "" : context.substr(start);
    std::string place = "in " + entry;
    // Frame -1 stands for the time before the first frame, and then the place is the entry point
    // alone.
    if (frame >= 0) {
        place += " at frame " + std::to_string(frame);
    }
    if (!context.empty()) {
        place += " (" + context + ")";
    }
    return place;
}

std::string seconds(double value) { return numberText(static_cast<double>(static_cast<long long>(value * 100)) / 100); }

// What the parent heard from the child: its last progress line, its verdict
// line, and why the parent stopped listening early, when it did.
struct ChildReport {
    std::string progress;     // "at redraw_driver 12 seed 3"
    std::string verdict;      // "passed|failed|skipped reason"
    std::string timeout;      // the limit that ended the child, or empty
    std::string slowFigures;  // for a check ended as slow: what was measured
};

// Reads the child's lines until the pipe closes or a limit runs out, and
// kills the child when one does. Time is the child's own: the wall clock
// less what its drawing thread spent waiting for a CPU.
class ChildListener {
public:
    ChildListener(pid_t child, int fd, const ValidationCheck& check, const CheckLimits& limits)
        : child_(child), fd_(fd), checkSeconds_(check.timeoutSeconds * limits.scale), stepSeconds_(limits.stepSeconds)
    {}

    ChildReport listen()
    {
        start_ = lastProgress_ = monotonicSeconds();
        waitedAtStart_ = waitedAtStep_ = waitedForCpu(child_);
        while (listenOnce()) {}
        return report_;
    }

    // Whether the child has ended (its status kept): a process it left
    // behind may hold the pipe open, so its end is not the pipe's.
    bool childEnded()
    {
        if (!ended_) {
            ended_ = waitpid(child_, &status_, WNOHANG) == child_;
        }
        return ended_;
    }

private:
    double ownSince(double wall, double waitedThen) const
    {
        const double waited = waitedForCpu(child_) - waitedThen;
        return monotonicSeconds() - wall - (waited > 0 ? waited : 0);
    }

    bool timedOut()
    {
        const double step = ownSince(lastProgress_, waitedAtStep_);
        if (step > stepSeconds_) {
            report_.timeout = "no return within " + numberText(stepSeconds_) + " s";
            return true;
        }
        if (ownSince(start_, waitedAtStart_) > checkSeconds_) {
            // Every step returned within its limit: slow, not hung.
            const double waited = waitedForCpu(child_) - waitedAtStart_;
            report_.timeout = "slow: the check took longer than " + numberText(checkSeconds_) + " s";
            report_.slowFigures = "every call returned, the longest in " + seconds(longestStep_) + " s; " +
                                  seconds(monotonicSeconds() - start_) + " s on the wall clock, " + seconds(waited) +
                                  " s of it waiting for a CPU";
            return true;
        }
        return false;
    }

    // One wait and one read; false once there is nothing more to listen for.
    bool listenOnce()
    {
        if (!report_.verdict.empty()) {
            return false;
        }
        if (childEnded()) {
            // What it wrote before it ended is still to be read.
            while (pollOnce(0) && report_.verdict.empty()) {}
            return false;
        }
        if (timedOut()) {
            kill(-child_, SIGKILL);
            kill(child_, SIGKILL);
            return false;
        }
        return pollOnce(100) || true;
    }

    // One wait of up to `milliseconds` and what came: false when nothing did
    // or the pipe is closed.
    bool pollOnce(int milliseconds)
    {
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, milliseconds);
        return ready > 0 && readSome();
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
            const double step = ownSince(lastProgress_, waitedAtStep_);
            longestStep_ = step > longestStep_ ? step : longestStep_;
            report_.progress = line;
            lastProgress_ = monotonicSeconds();
            waitedAtStep_ = waitedForCpu(child_);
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
    double waitedAtStart_ = 0;
    double waitedAtStep_ = 0;
    double longestStep_ = 0;
    std::string pending_;
    bool ended_ = false;

public:
    int status_ = 0;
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
        return failed(report.timeout + place + (report.slowFigures.empty() ? "" : " (" + report.slowFigures + ")"));
    }
    if (!report.verdict.empty()) {
        return outcomeOfVerdict(report.verdict);
    }
    if (WIFSIGNALED(status)) {
        return failed(std::string("the plug-in crashed with ") + strsignal(WTERMSIG(status)) + place);
    }
    return failed("the plug-in ended the process with status " + std::to_string(WEXITSTATUS(status)) + place);
}

// The processes whose parent is this one; `running`: those not yet ended
// (not zombies) among them.
std::vector<pid_t> children(std::vector<pid_t>* running)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return found;
    }
    const pid_t self = getpid();
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string text;
        if (pid <= 0 || !std::getline(stat, text)) {
            continue;
        }
        // pid (comm) state ppid ...: the name may hold spaces and parentheses.
        std::istringstream rest(text.substr(text.rfind(')') + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == self) {
            found.push_back(pid);
            if (state != "Z") {
                running->push_back(pid);
            }
        }
    }
    closedir(proc);
    return found;
}

// Ends the check's process group and everything that came back to the
// validator from it; how many were still running besides the check itself.
int endLeftovers(pid_t group)
{
    kill(-group, SIGKILL);
    int ended = 0;
    for (int round = 0; round < 100; ++round) {
        std::vector<pid_t> running;
        const std::vector<pid_t> left = children(&running);
        if (left.empty()) {
            break;
        }
        ended += static_cast<int>(running.size());
        for (pid_t pid : left) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    return ended;
}

[[noreturn]] void execHost(const ValidationCheck& check, const CheckSettings& settings, const CheckLimits& limits,
                           int fd)
{
    setpgid(0, 0);
    if (chdir((settings.checkFolder + "/work").c_str()) == 0) {
        const std::vector<std::string> arguments = checkModeArguments(limits.hostPath, fd, check, settings);
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(limits.hostPath.c_str(), argv.data());
    }
    const std::string line = verdictLine(
        failed("modeler-host cannot be run from " + limits.hostPath + ": " + std::strerror(errno)));
    const ssize_t ignored = write(fd, line.data(), line.size());
    (void)ignored;
    _exit(127);
}

bool copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in && out.good();
}

// The failing session's file: copied where the user asked, or left in the
// check's folder, which is then kept. Empty when there is none.
std::string keptSession(const std::string& folder, const std::string& progress, const std::string& sessionOut)
{
    const size_t at = progress.find(" seed ");
    if (at == std::string::npos) {
        return "";
    }
    std::string file = folder + "/" +
                       replaySessionName(static_cast<unsigned>(std::strtoul(progress.c_str() + at + 6, nullptr, 10)));
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        return "";
    }
    if (sessionOut.empty()) {
        return file;
    }
    return copyFile(file, sessionOut) ? sessionOut : "";
}

}  // namespace

void adoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); }

ChildOutcome runCheckInChild(const ValidationCheck& check, const CheckSettings& given, const CheckLimits& limits,
                             const std::string& sessionOut)
{
    CheckSettings settings = given;
    std::string error;
    settings.checkFolder = freshFolder(&error);
    if (settings.checkFolder.empty()) {
        return {skipped(error), ""};
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        removeFolder(settings.checkFolder);
        return {failed(std::string("cannot make a pipe: ") + std::strerror(errno)), ""};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        fcntl(fds[1], F_SETFD, 0);  // the host writes its verdict to it
        execHost(check, settings, limits, fds[1]);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        removeFolder(settings.checkFolder);
        return {failed(std::string("cannot fork: ") + std::strerror(errno)), ""};
    }
    setpgid(child, child);
    ChildListener listener(child, fds[0], check, limits);
    const ChildReport report = listener.listen();
    close(fds[0]);
    int status = listener.status_;
    if (!listener.childEnded()) {
        // The verdict is in, or a limit killed it: it ends now.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    const int leftovers = endLeftovers(child);
    ChildOutcome result{outcomeOfChild(report, status), ""};
    if (result.outcome.verdict == Verdict::Passed && leftovers > 0) {
        result.outcome = failed("left " + std::to_string(leftovers) +
                                " processes running after the check (the validator ended them)");
    }
    if (result.outcome.verdict == Verdict::Failed) {
        result.sessionFile = keptSession(settings.checkFolder, report.progress, sessionOut);
    }
    if (result.sessionFile.compare(0, settings.checkFolder.size(), settings.checkFolder) != 0) {
        removeFolder(settings.checkFolder);
    }
    return result;
}

CheckOutcome runCheckInProcess(const ValidationCheck& check, const CheckSettings& settings)
{
    setProgressChannel(-1);
    std::string error;
    CheckSettings inFolder = settings;
    const std::string folder = freshFolder(&error);
    if (folder.empty()) {
        return skipped(error);
    }
    CheckOutcome outcome;
    if (chdir((folder + "/work").c_str()) != 0) {
        outcome = skipped("the check's fresh folder cannot be entered");
    } else {
        try {
            outcome = check.run(inFolder);
        } catch (const std::exception& e) {
            outcome = failed(std::string("the check stopped on an exception: ") + e.what());
        }
    }
    if (chdir(settings.startFolder.c_str()) != 0) {
        outcome = failed("the folder the validator started in is gone");
    }
    removeFolder(folder);
    return outcome;
}

/*
 * Runs a list of commands as child processes, a limited number at once, and records how each one
 * ended. The loop starts children, sleeps in poll on a pipe, then collects what has ended and
 * passes stop signals on. The signal handlers only note a stop and write a byte to that pipe, so
 * the real work happens outside them. Each child writes to two files in memory, which are read
 * back once it has ended. The pipe and the stop flags are global to the process, so two runs must
 * not overlap.
 */
#include "host/wedge/variation_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>

#include "host/text/counted_noun.h"
#include "host/text/listed_text.h"

namespace {

// How long the stopped variations get to finish their frame and close
// their outputs before they are killed: a stop never hangs the wedge.
constexpr auto kStopGrace = std::chrono::seconds(30);
// The most lines of a failed variation's standard error shown (its last ones).
constexpr std::size_t kShownErrorLines = 40;

// Signals reach the loop through a pipe, so that it sleeps in poll and wakes
// for a child's end or a stop alike.
int wakePipe[2] = {-1, -1};
// Holds the first stop signal's number, even when a different one follows; 0 means that no stop
// was asked.
volatile sig_atomic_t stopAsked = 0;
// Counts every stop signal, the first included; the loop compares it with forwarded_ to see what
// it has yet to pass on.
volatile sig_atomic_t stopsSeen = 0;

void wake()
{
    // A handler can run between a failed call and the check of its errno in the interrupted code,
    // and write may change errno, so the value is put back.
    const int saved = errno;
    // The byte's value means nothing. If the non-blocking pipe is full the write fails instead of
    // hanging the handler, and the bytes already there wake poll just as well.
    const char byte = 0;
    (void)!write(wakePipe[1], &byte, 1);
    errno = saved;
}

void onStop(int signal)
{
    if (stopAsked == 0) {
        stopAsked = signal;
    }
    stopsSeen = stopsSeen + 1;
    wake();
}

void onChild(int) { wake(); }

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    // strsignal gives a description rather than the constant's name, which is why the stops above
    // are spelled out.
    default: return strsignal(signal);
    }
}

// The handlers while the wedge runs, and the ones before it put back after.
class SignalScope {
public:
    SignalScope()
    {
        // The flags outlive a run, so a stop left from an earlier one would keep this one from
        // starting a single job.
        stopAsked = 0;
        stopsSeen = 0;
        // Close-on-exec keeps the pipe out of the variations, and non-blocking lets the drain in
        // waitForEvent end. Without a pipe both ends are -1: poll ignores a negative descriptor
        // and times out after its second, so the loop still goes on.
        if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            wakePipe[0] = wakePipe[1] = -1;
        }
        // The last argument is the signal's index in kSignals; the destructor restores by that
        // index, so the two orders must match.
        install(SIGCHLD, onChild, 0);
        install(SIGINT, onStop, 1);
        install(SIGTERM, onStop, 2);
        install(SIGHUP, onStop, 3);
    }
    ~SignalScope()
    {
        // The old handlers come back before the pipe is closed, so that wake() cannot write to a
        // closed or reused descriptor.
        for (int k = 0; k < 4; ++k) {
            sigaction(kSignals[k], &previous_[k], nullptr);
        }
        close(wakePipe[0]);
        close(wakePipe[1]);
        wakePipe[0] = wakePipe[1] = -1;
    }
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;

private:
    static constexpr int kSignals[4] = {SIGCHLD, SIGINT, SIGTERM, SIGHUP};
    void install(int signal, void (*handler)(int), int slot)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        // With SA_NOCLDSTOP a child that is merely suspended raises no signal. SA_RESTART resumes
        // interrupted reads and writes elsewhere, while poll returns with EINTR regardless of it.
        action.sa_flags = signal == SIGCHLD ? SA_NOCLDSTOP | SA_RESTART : SA_RESTART;
        sigaction(signal, &action, &previous_[slot]);
    }
    struct sigaction previous_[4]{};
};

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    // The child wrote through a duplicate of this descriptor, which shares its file offset, so the
    // offset stands at the end of the output. Without the rewind nothing would be read.
    lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            // The end of the file or a real error returns what was read so far; only EINTR goes
            // round again.
            return text;
        }
    }
}

std::vector<std::string> lastLines(const std::string& text, std::size_t most, std::size_t* before)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    *before = lines.size() > most ? lines.size() - most : 0;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(*before));
    return lines;
}

std::string howItEnded(int status)
{
    if (WIFEXITED(status)) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    // waitpid is called without WUNTRACED, so a child that did not exit was ended by a signal.
    return std::string("signal ") + signalName(WTERMSIG(status));
}

// A variation's standard output, whole, under its name.
void showOutput(const std::string& name, const std::string& text)
{
    std::printf("variation %s:\n%s", name.c_str(), text.c_str());
    if (!text.empty() && text.back() != '\n') {
        std::putchar('\n');
    }
    std::fflush(stdout);
}

// The record of one live child. It is copied freely, so its descriptors have no owner that closes
// them: finished() does it, once.
struct Running {
    std::size_t job = 0;
    int output = -1;  // the child's standard output and error, one file in memory each
    int errors = -1;
};

// Keeps references to the jobs, the setup and `say`, so these must outlive it. An index that was
// started moves from next_ through running_ into done_, and lands in failed_, in incomplete_ or,
// after a success, in neither.
class JobsLoop {
public:
    JobsLoop(const std::vector<VariationJob>& jobs, const JobsSetup& setup,
             const std::function<void(const std::string&)>& say)
        : jobs_(jobs), setup_(setup), say_(say), terminal_(isatty(STDERR_FILENO) == 1)
    {}

    JobsOutcome run();

private:
    void start(std::size_t job);
    void reap();
    void finished(const Running& running, int status);
    void stop();
    void waitForEvent();
    void progress(const std::string& finishedName);
    std::vector<std::string> names(std::vector<std::size_t> indices) const;

    const std::vector<VariationJob>& jobs_;
    const JobsSetup& setup_;
    const std::function<void(const std::string&)>& say_;
    const bool terminal_;
    std::map<pid_t, Running> running_;
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    int forwarded_ = 0;  // stops handed to the children
    // Set when the first stop is passed on and meaningless before, so stop() tests forwarded_
    // first.
    std::chrono::steady_clock::time_point killAt_;
    // By index, named in the wedge's order at the end, whatever order they ended in.
    std::vector<std::size_t> failed_;
    std::vector<std::size_t> incomplete_;
    JobsOutcome outcome_;
};

// The indices come by value, so the sort leaves the caller's list alone: jobs that ended as 2, 0
// are named 0, 2.
std::vector<std::string> JobsLoop::names(std::vector<std::size_t> indices) const
{
    std::sort(indices.begin(), indices.end());
    std::vector<std::string> listed;
    listed.reserve(indices.size());
    for (const std::size_t index : indices) {
        listed.push_back(jobs_[index].name);
    }
    return listed;
}

void JobsLoop::start(std::size_t job)
{
    Running running;
    running.job = job;
    // A file in memory, unlike a pipe, needs no reader, so a child with much to say does not block
    // while the loop sleeps. Close-on-exec keeps it from later children; the dup2 copies below
    // lack that flag and survive execv.
    running.output = memfd_create("variation-stdout", MFD_CLOEXEC);
    running.errors = memfd_create("variation-stderr", MFD_CLOEXEC);
    std::vector<char*> argv;
    for (const std::string& word : jobs_[job].command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Ctrl-C goes to the terminal's foreground group, so from here on it reaches the wedge and
        // not the child.
        setpgid(0, 0);
        // Reads end at once; a background group that read from the terminal would be suspended
        // instead.
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(running.output, STDOUT_FILENO);
        dup2(running.errors, STDERR_FILENO);
        sigset_t none;
        sigemptyset(&none);
        // execv keeps the signal mask, so a stop signal blocked in the wedge would stay blocked in
        // the variation.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(argv[0], argv.data());
        // execv returns only on failure. The message goes into the child's own error file, so the
        // parent shows it in the ordinary failure report.
        const std::string line = "cannot run " + jobs_[job].command[0] + ": " + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, line.data(), line.size());
        // _exit skips flushing the stdio buffers copied by fork, which would print the parent's
        // pending output twice. 127 is the shell's status for a command not found.
        _exit(127);
    }
    if (child < 0) {
        say_("cannot start the variation " + jobs_[job].name + ": " + std::strerror(errno));
        // Counted as done as well as failed, so that the progress line still reaches the total.
        failed_.push_back(job);
        close(running.output);
        close(running.errors);
        ++done_;
        return;
    }
    setpgid(child, child);  // also here, so that a stop right after fork reaches it
    // A child that has already ended is not missed: it is collected only by reap(), which the loop
    // calls later.
    running_[child] = running;
}

void JobsLoop::finished(const Running& running, int status)
{
    const VariationJob& job = jobs_[running.job];
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // After a stop was passed on, a bad end counts as incomplete and not as a failure; a child
    // that still exits with 0 counts as done.
    const bool stopped = forwarded_ > 0 && !ok;
    std::size_t before = 0;
    const std::vector<std::string> errors = lastLines(readAll(running.errors), kShownErrorLines, &before);
    if (ok && setup_.showOutput) {
        showOutput(job.name, readAll(running.output));
    }
    // Closing the last descriptor frees the captured text, so this must follow both reads.
    close(running.output);
    close(running.errors);
    ++done_;
    if (stopped) {
        incomplete_.push_back(running.job);
        return;
    }
    if (!ok) {
        failed_.push_back(running.job);
        // One report, its standard error indented under it.
        std::string report = "variation " + job.name + " failed (" + howItEnded(status) + ")" +
                             (errors.empty() ? "" : ", its standard error:");
        if (before > 0) {
            report += "\n    (" + countedNoun(static_cast<long long>(before), "line") + " before these)";
        }
        for (const std::string& line : errors) {
            report += "\n    " + line;
        }
        say_(report);
    }
    progress(job.name);
}

void JobsLoop::reap()
{
    for (;;) {
        int status = 0;
        // Signals of one kind merge while pending, so one SIGCHLD can stand for several children;
        // hence the loop. 0 means that the rest still run, -1 that there is no child left.
        const pid_t child = waitpid(-1, &status, WNOHANG);
        if (child <= 0) {
            return;
        }
        const auto found = running_.find(child);
        if (found != running_.end()) {
            // Copied because erase destroys the entry, and erased first so that the progress line
            // no longer counts it as running.
            const Running running = found->second;
            running_.erase(found);
            finished(running, status);
        }
    }
}

// Each stop signal the wedge gets is handed to every variation running:
// the first asks them to finish their frame, a second ends them at once.
void JobsLoop::stop()
{
    // Catches up with the handler's count: two signals before the loop woke make two passes, the
    // first sending stopAsked and the second SIGKILL.
    for (; forwarded_ < stopsSeen; ++forwarded_) {
        for (const auto& entry : running_) {
            // A negative id addresses the whole process group, so processes the variation started
            // in it are reached too.
            kill(-entry.first, forwarded_ == 0 ? static_cast<int>(stopAsked) : SIGKILL);
        }
        if (forwarded_ == 0) {
            killAt_ = std::chrono::steady_clock::now() + kStopGrace;
        }
    }
    // Past the deadline each turn of the loop kills what is left. The bounded poll makes sure this
    // test comes round even when no signal arrives.
    if (forwarded_ > 0 && std::chrono::steady_clock::now() >= killAt_) {
        for (const auto& entry : running_) {
            kill(-entry.first, SIGKILL);
        }
    }
}

void JobsLoop::waitForEvent()
{
    pollfd wakeUp{wakePipe[0], POLLIN, 0};
    // Bounded, so that a lost wake-up costs a second, never the wedge.
    poll(&wakeUp, 1, 1000);
    char drain[64];
    // Bytes left here would make each later poll return at once. Draining comes before reap() and
    // stop() look, so a signal that lands afterwards leaves a byte for the next poll.
    while (read(wakePipe[0], drain, sizeof drain) > 0) {}
}

void JobsLoop::progress(const std::string& finishedName)
{
    if (!setup_.progress) {
        return;
    }
    const long long total = static_cast<long long>(jobs_.size());
    // Frames are counted by whole variations: 3 done of 8 with 120 frames each shows 360 of 960.
    const std::string line = "wedge: " + std::to_string(done_) + " of " + countedNoun(total, "variation") + ", " +
                             std::to_string(static_cast<long long>(done_) * setup_.framesEach) + " of " +
                             countedNoun(total * setup_.framesEach, "frame") + ", " + std::to_string(running_.size()) +
                             " running";
    if (terminal_) {
        // The carriage return goes back to the line's start and the escape clears what a longer
        // earlier line left; the newline comes once all are done.
        std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), done_ == jobs_.size() ? "\n" : "");
    } else if (!finishedName.empty()) {
        // Elsewhere than on a terminal only a finished variation prints, so the empty name passed
        // on each turn of run() does not fill a log.
        std::fprintf(stderr, "%s (%s finished)\n", line.c_str(), finishedName.c_str());
    }
    std::fflush(stderr);
}

JobsOutcome JobsLoop::run()
{
    // A limit below 1 would start nothing, and the loop would never end.
    const int limit = setup_.jobs < 1 ? 1 : setup_.jobs;
    while (next_ < jobs_.size() || !running_.empty()) {
        while (stopAsked == 0 && running_.size() < static_cast<std::size_t>(limit) && next_ < jobs_.size()) {
            start(next_++);
        }
        progress("");
        // Nothing runs if every fork failed or a stop came before the first start; waiting would
        // only cost the timeout.
        if (!running_.empty()) {
            waitForEvent();
        }
        // Ended children leave running_ first, so stop() does not signal a group id that the
        // system may have given away again.
        reap();
        stop();
        if (stopAsked != 0 && running_.empty()) {
            break;
        }
    }
    // next_ is still the first job not started, so after a stop this adds the rest; otherwise it
    // adds nothing.
    for (; next_ < jobs_.size(); ++next_) {
        incomplete_.push_back(next_);
    }
    outcome_.failed = names(failed_);
    outcome_.incomplete = names(incomplete_);
    outcome_.stoppedBy = static_cast<int>(stopAsked);
    if (outcome_.stoppedBy != 0) {
        if (terminal_ && setup_.progress) {
            std::fputs("\n", stderr);
        }
        say_(std::string("stopped by ") + signalName(outcome_.stoppedBy) +
             (outcome_.incomplete.empty() ? std::string("; every variation was done")
                                          : "; incomplete: " + listedText(outcome_.incomplete)));
    }
    return outcome_;
}

}  // namespace

JobsOutcome runVariationJobs(const std::vector<VariationJob>& jobs, const JobsSetup& setup,
                             const std::function<void(const std::string&)>& say)
{
    // Declared before the loop, so the handlers are in place before the first fork and stay until
    // the loop is gone.
    const SignalScope signals;
    JobsLoop loop(jobs, setup, say);
    return loop.run();
}

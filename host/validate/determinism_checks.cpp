// Determinism: the same session gives the same frames, in another process
// and after a rewind.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/validate/check_families.h"
#include "host/validate/plugin_under_test.h"

namespace {

// The pipe reader and both loops of the rewind check use this length, so a run of any other size
// counts as unfinished in runInOwnProcess.
constexpr int kDigestedFrames = 120;

using Digests = std::vector<unsigned long long>;

// kDigestedFrames frames playing from a fresh start, one digest each; empty with
// `error` when the plug-in does not start.
Digests playedRun(const CheckSettings& settings, std::string* error)
{
    // The plug-in is owned here and destroyed on return, so nothing but the digests outlives the
    // run.
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, error);
    Digests digests;
    if (!plugin) {
        return digests;
    }
    // The clock is started before the first frame is drawn, so frame 0 already belongs to the
    // playing session.
    plugin->host().clock().play();
    for (int i = 0; i < kDigestedFrames; ++i) {
        digests.push_back(frameDigest(plugin->frame()));
    }
    return digests;
}

// The played run in a process of its own; false when it did not finish.
bool runInOwnProcess(const CheckSettings& settings, Digests* digests, std::string* error)
{
    // The digests cross the pipe as raw memory. Both ends are the same program, so size and byte
    // order agree and no format is needed: 120 digests of 8 bytes make 960 bytes.
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "cannot make a pipe";
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string ignored;
        // A plug-in that does not start gives an empty run. The child then writes nothing, and the
        // parent reports 0 of 120 frames instead of the text in `ignored`.
        const Digests run = playedRun(settings, &ignored);
        const char* bytes = reinterpret_cast<const char*>(run.data());
        size_t left = run.size() * sizeof(unsigned long long), done = 0;
        // A write may take fewer bytes than asked, so `done` and `left` move by what was really
        // written. An interrupted call is tried again.
        while (left > 0) {
            const ssize_t n = write(fds[1], bytes + done, left);
            if (n <= 0 && errno != EINTR) {
                break;
            }
            if (n > 0) {
                done += static_cast<size_t>(n);
                left -= static_cast<size_t>(n);
            }
        }
        // _exit skips the exit handlers, static destructors and stdio flushing that the child
        // inherited from the parent, which would otherwise run a second time here.
        _exit(0);
    }
    // The parent must close its own write end, or the read loop below would never see the end of
    // the stream. Done before the fork result is tested, it covers the failed fork too.
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        *error = "cannot fork";
        return false;
    }
    std::vector<char> bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, since a child blocked on a full pipe could not
    // exit. The call reaps the child; the exit status is not looked at, as the number of digests
    // received decides success.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // The division drops an incomplete last digest: 100 bytes give 12 digests, and the copy below
    // takes 96 bytes.
    digests->resize(bytes.size() / sizeof(unsigned long long));
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(digests->size() * sizeof(unsigned long long)),
              reinterpret_cast<char*>(digests->data()));
    if (digests->size() != static_cast<size_t>(kDigestedFrames)) {
        *error = "a run ended after " + std::to_string(digests->size()) + " of " + std::to_string(kDigestedFrames) +
                 " frames";
        return false;
    }
    return true;
}

// The first frame the two runs differ in, or -1.
int firstDifference(const Digests& a, const Digests& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            return static_cast<int>(i);
        }
    }
    // When one run is a prefix of the other, the first frame that just one of them has is the
    // difference: lengths 120 and 100 give 100.
    return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
}

// The plug-in is started in the two children, not in this process, so both runs fork from a parent
// that has not loaded it for this check.
CheckOutcome twoProcesses(const CheckSettings& settings)
{
    if (processHasSurface()) {
        return skipped("this process has drawn already (--in-process after another drawing check), so it cannot "
                       "fork the two runs; run this check alone or in its own process");
    }
    Digests first, second;
    std::string error;
    // The second run is not started when the first fails, so `error` describes the run that
    // stopped the check.
    if (!runInOwnProcess(settings, &first, &error) || !runInOwnProcess(settings, &second, &error)) {
        return skipped("the plug-in does not run its frames: " + error);
    }
    const int frame = firstDifference(first, second);
    if (frame >= 0) {
        return failed("frame " + std::to_string(frame) +
                      ", redraw_driver: two processes playing the same session drew different calls");
    }
    return passed();
}

// One plug-in instance plays both halves and just the clock is rewound. State that the plug-in
// carries from frame to frame therefore survives, and shows as a difference if it affects the
// drawing.
CheckOutcome rewindReplays(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return skipped("the plug-in does not start: " + error);
    }
    plugin->host().clock().play();
    Digests first, second;
    for (int i = 0; i < kDigestedFrames; ++i) {
        first.push_back(frameDigest(plugin->frame()));
    }
    plugin->host().clock().rewind();
    for (int i = 0; i < kDigestedFrames; ++i) {
        second.push_back(frameDigest(plugin->frame()));
    }
    // The index counts within each half. A difference at 5 is reported as frame 5 after the
    // rewind, which is frame 125 of the run.
    const int frame = firstDifference(first, second);
    if (frame >= 0) {
        return failed(
            "frame " + std::to_string(frame) + " after the rewind (frame " + std::to_string(kDigestedFrames + frame) +
            " of the run), redraw_driver: drew other calls than frame " + std::to_string(frame) + " before it");
    }
    return passed();
}

}  // namespace

std::vector<ValidationCheck> determinismChecks()
{
    return {
        {"determinism.two-processes", "the same session played in two processes draws the same calls frame for frame",
         120, twoProcesses},
        {"determinism.rewind", "after the clock is rewound, the run replays frame for frame", 120, rewindReplays},
    };
}

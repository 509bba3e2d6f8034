/*
 * Drives a target through a random session and checks it in two ways: each repaint against a
 * prediction, and each run against its own replay. The host changes the shared script, the
 * prediction is made from it, then the target repaints and the file's text is compared. Simulating
 * repaints are recorded with their frame hashes; when the run ends, time goes back and the same
 * scripts must give the same hashes. The first failure ends the session.
 */
#include "tests/reliability/random_session_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/model_contract.h"
#include "tests/support/temp_dir.h"

namespace {

// What it takes to repeat one simulating repaint. The maps are full copies because the host goes
// on changing the shared script after the repaint is recorded.
struct ScriptedFrame {
    double time;
    std::map<int, double> sliders;
    std::map<int, bool> buttons;
    int modelId;
    std::uint64_t hash;
};

void restore(HostScript& script, const ScriptedFrame& f)
{
    script.time = f.time;
    script.sliders = f.sliders;
    script.buttons = f.buttons;
}

class Session {
public:
    Session(SessionTarget& target, const char* fileBefore) : target_(target), expected_(fileBefore) {}

    // One repaint with its checks; false once a check has failed.
    bool step(const HostFrame& hostFrame, const std::string& where)
    {
        SCOPED_TRACE(where);
        if (hostFrame.reload) {
            expected_.reload();
            target_.reload();
            ++figures_.reloads;
        }
        // Worked out before the target repaints but after any reload, which sets the expected
        // clock back to 0.
        const ExpectedSession::Frame expected = expected_.frame(hostScript());
        target_.frame(hostFrame.modelId);
        target_.checkFrame(expected, hostFrame.modelId);
        EXPECT_EQ(fileExists("temp.txt"), expected_.fileExists());
        const std::string text = readTextFile("temp.txt");
        if (text != expected_.fileText()) {
            // Where the texts part, rather than the whole file.
            std::size_t same = 0;
            // Stops at the end of the shorter text at the latest, which keeps both substr calls
            // below in range: "ab" against "abc" gives byte 2 of 3.
            while (same < text.size() && same < expected_.fileText().size() &&
                   text[same] == expected_.fileText()[same]) {
                ++same;
            }
            ADD_FAILURE() << "temp.txt differs from the expected text at byte " << same << " of "
                          << expected_.fileText().size() << ":\n  it holds   \"" << text.substr(same, 80)
                          << "\"\n  expected   \"" << expected_.fileText().substr(same, 80) << "\"";
        }
        return !::testing::Test::HasFailure();
    }

    bool generated(const HostFrame& hostFrame, long index)
    {
        HostScript& script = hostScript();
        // A run ends at a repaint that does not simulate, or at a reload.
        const double clockBefore = hostFrame.reload ? 0.0 : expected_.clock();
        const bool simulates = script.time - clockBefore > contract::kSimulateThreshold;
        // The replay comes before this repaint's own step and finishes on the run's last time, so
        // without a reload the expected clock is again the one simulates was judged by.
        if (!run_.empty() && (hostFrame.reload || !simulates) && !replayRun()) {
            return false;
        }
        if (run_.empty() && simulates) {
            runStart_ = clockBefore;
        }
        if (!step(hostFrame, "repaint " + std::to_string(index))) {
            return false;
        }
        ++figures_.frames;
        if (simulates) {
            run_.push_back({script.time, script.sliders, script.buttons, hostFrame.modelId, target_.frameHash()});
        }
        return true;
    }

    // The session may end in a run; it is replayed too.
    bool finish() { return run_.empty() || replayRun(); }

    // Sets the host's time back to where the run started, then repeats the
    // run's repaints; the script of the repaint that ended the run is put
    // back afterwards.
    bool replayRun()
    {
        HostScript& script = hostScript();
        // The script already holds the repaint that ended the run. The id and hash stay 0 because
        // restore doesn't read them.
        const ScriptedFrame next{script.time, script.sliders, script.buttons, 0, 0};
        const int runIndex = figures_.runs++;
        const std::string where = "replay of run " + std::to_string(runIndex);

        ScriptedFrame rewind = run_.front();
        // Each repaint of a run moved time forward, so its start lies behind the expected clock
        // and this repaint edits. For a run from 0.5 through 0.6 to 0.7, the rewind steps by -0.2
        // and the first replayed repaint by +0.1, as it did originally.
        rewind.time = runStart_;
        rewind.buttons.clear();  // nothing saved or loaded in between
        restore(script, rewind);
        if (!step({false, rewind.modelId}, where + ", the rewind")) {
            return false;
        }
        for (std::size_t i = 0; i < run_.size(); ++i) {
            restore(script, run_[i]);
            if (!step({false, run_[i].modelId}, where + ", repaint " + std::to_string(i))) {
                return false;
            }
            ++figures_.replayedFrames;
            const std::uint64_t hash = target_.frameHash();
            if (hash != run_[i].hash) {
                ADD_FAILURE() << where << ": repaint " << i << " of " << run_.size()
                              << " differs from the first time (host time " << run_[i].time << ")";
                return false;
            }
        }
        run_.clear();
        restore(script, next);
        return true;
    }

    SessionFigures figures()
    {
        figures_.handledSaves = expected_.handledSaves();
        figures_.appendedRecords = expected_.appendedRecords();
        return figures_;
    }

private:
    SessionTarget& target_;
    ExpectedSession expected_;
    SessionFigures figures_;
    std::vector<ScriptedFrame> run_;
    double runStart_ = 0.0;
};

}  // namespace

SessionFigures runSession(SessionTarget& target, std::uint64_t seed, const RandomHostOptions& options,
                          const char* fileBefore, int frames)
{
    RandomHost host(seed, options);
    Session session(target, fileBefore);
    bool ok = true;
    for (long i = 0; ok && i < frames; ++i) {
        ok = session.generated(host.next(hostScript()), i);
    }
    // After a failure the open run is not replayed, and the figures cover only what was reached.
    if (ok) {
        session.finish();
    }
    return session.figures();
}

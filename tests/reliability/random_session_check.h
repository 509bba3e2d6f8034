#pragma once
// Runs a random session against a model and checks it after every repaint,
// reporting through GoogleTest and stopping at the first repaint that fails.
//
// After every repaint: "temp.txt" holds exactly what ExpectedSession predicts
// (the text it held before the session, then one whole record per handled
// save of a finite place), and the target's own checks hold. Every run of the
// animation (a stretch of simulating repaints) is replayed when it has ended:
// the host's time is set back to where the run started (a rewind), and the
// run's repaints are repeated with the same script; each must give the same
// frameHash as the first time.

#include <cstdint>

#include "tests/reliability/expected_session.h"
#include "tests/reliability/random_host.h"
#include "tests/support/scripted_host.h"

class SessionTarget {
public:
    virtual ~SessionTarget() = default;
    // One repaint, redraw_driver called with modelId.
    virtual void frame(int modelId) = 0;
    // The host loads the plug-in afresh: a fresh panel, patchControl, init.
    virtual void reload() = 0;
    // A hash of what a replayed repaint must repeat.
    virtual std::uint64_t frameHash() = 0;
    // Further checks after each repaint (GoogleTest assertions).
    virtual void checkFrame(const ExpectedSession::Frame& expected, int modelId) = 0;
};

struct SessionFigures {
    long frames = 0;          // generated repaints
    long replayedFrames = 0;  // repaints run again after a rewind
    int runs = 0;             // runs replayed
    int handledSaves = 0;
    int appendedRecords = 0;
    int reloads = 0;
};

// The target must be started already (patchControl and init done), with the
// file as fileBefore gives it (null: missing) in the current directory.
SessionFigures runSession(SessionTarget& target, std::uint64_t seed, const RandomHostOptions& options,
                          const char* fileBefore, int frames);

#pragma once
// The one numbering of a run's frames: every frame the run draws, from 0, in
// the order drawn (the numbers its outputs carry: --frames, the sheet's
// labels, --frames-dir's names, the progress line, the window's timeline).
// A seek names a frame by that number; this keeps the clock's steps each
// frame showed, so the seek finds the frame's time again. A frame not drawn
// yet is the one a run playing on from its last frame draws there: with
// none drawn, frame N is N steps from 0.
//
// Kept as runs of frames, each standing still or moving one step a frame,
// so a long run costs a few entries.

#include <vector>

class FrameSteps {
public:
    // The next frame showed the clock at `steps`.
    void add(long long steps);
    // `count` frames from the next, the first at `firstSteps`, the others
    // each a step on from the one before (`advancing`) or standing with it.
    void addRun(long long firstSteps, long long count, bool advancing);

    // Frames drawn.
    long long frames() const { return frames_; }
    // The clock's steps at frame `frame` (0 or more), drawn or not yet.
    long long stepsOf(long long frame) const;
    // The latest frame drawn that showed the clock at `steps`, else the
    // first not drawn yet that will; -1 when none does (a seek jumped over
    // them).
    long long frameShowing(long long steps) const;

private:
    struct Run {
        long long frame;  // its first frame
        long long steps;  // the clock's steps at its first frame
        long long count;
        bool advancing;  // a step a frame; else standing (a run of one: either)
    };
    std::vector<Run> runs_;
    long long frames_ = 0;
};

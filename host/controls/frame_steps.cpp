/*
 * Packs the clock's steps at each frame into runs and looks them up both ways, by frame and by
 * steps. Runs lie back to back from frame 0, with frames_ the number of the next frame; stepsOf's
 * binary search rests on that. Beyond the last frame both look-ups count one step a frame.
 */
#include "host/controls/frame_steps.h"

#include <algorithm>

void FrameSteps::add(long long steps)
{
    if (!runs_.empty()) {
        Run& run = runs_.back();
        const bool oneFrame = run.count == 1;
        const long long last = run.steps + (run.advancing ? run.count - 1 : 0);
        // A run of one takes the way of the frame after it.
        if (steps == last + 1 && (oneFrame || run.advancing)) {
            run.advancing = true;
            ++run.count;
            ++frames_;
            return;
        }
        if (steps == last && (oneFrame || !run.advancing)) {
            run.advancing = false;
            ++run.count;
            ++frames_;
            return;
        }
    }
    // Steps 0, 1, 2, 2, 2 make two runs: frames 0 to 2 advancing from 0, then frames 3 and 4
    // standing at 2. A jump or a rewind opens a run as well.
    runs_.push_back({frames_, steps, 1, false});
    ++frames_;
}

void FrameSteps::addRun(long long firstSteps, long long count, bool advancing)
{
    if (count <= 0) {
        return;
    }
    add(firstSteps);
    if (count == 1) {
        return;
    }
    add(firstSteps + (advancing ? 1 : 0));
    // The second frame ends a run of the way asked for; the rest follow it.
    Run& run = runs_.back();
    // The second frame may have just opened a run, which add marks as standing. After several
    // frames standing at 5, addRun(5, 4, true) adds one more to them and opens a run at 6, which
    // must advance to hold 7 and 8.
    run.advancing = advancing;
    run.count += count - 2;
    frames_ += count - 2;
}

long long FrameSteps::stepsOf(long long frame) const
{
    if (frame >= frames_) {
        // Playing on from the last frame drawn (before frame 0: step -1).
        const long long lastSteps = frames_ == 0 ? -1 : stepsOf(frames_ - 1);
        // With three frames drawn, the last at step 7, frame 5 is at 7 + (5 - 2) = 10.
        return lastSteps + (frame - (frames_ - 1));
    }
    // Finds the first run that starts after `frame`; the one before it holds the frame. There is
    // one, as the first run starts at 0 and `frame` is not negative.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), frame,
                                        [](long long f, const Run& run) { return f < run.frame; });
    const Run& run = *(after - 1);
    return run.steps + (run.advancing ? frame - run.frame : 0);
}

long long FrameSteps::frameShowing(long long steps) const
{
    // Newest run first, because after a rewind several runs can hold the same steps and the latest
    // frame is wanted; for a standing run that is its last frame.
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        const long long span = run->advancing ? run->count : 1;
        if (steps >= run->steps && steps < run->steps + span) {
            return run->advancing ? run->frame + (steps - run->steps) : run->frame + run->count - 1;
        }
    }
    const long long lastSteps = frames_ == 0 ? -1 : stepsOf(frames_ - 1);
    return steps > lastSteps ? frames_ - 1 + (steps - lastSteps) : -1;
}

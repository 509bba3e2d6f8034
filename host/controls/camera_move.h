#pragma once
// A camera line's move (`camera … over N`, or `… over N ease`): the view
// taken from one camera to another over N frames, one step a frame, the
// last frame exactly at the end; linearly, or eased (smoothstep: it starts
// and stops at rest). Kept apart from the camera so that whoever replays or
// records a run can tell a move under way from a view moved by hand.

#include "host/controls/camera.h"

class CameraMove {
public:
    // A move from `from` to `to` over `frames` frames; 0 ends any move.
    void start(const Camera& from, const Camera& to, long long frames, bool eased = false)
    {
        from_ = from;
        to_ = to;
        frames_ = frames;
        eased_ = eased;
        shown_ = 0;
    }
    bool underWay() const { return shown_ < frames_; }
    // One frame further on: the view that frame shows. Only while under way.
    Camera advance()
    {
        ++shown_;
        return viewAt(shown_);
    }
    // The view the move's frame `shown` (1 to frames()) shows.
    Camera viewAt(long long shown) const
    {
        const double linear = static_cast<double>(shown) / static_cast<double>(frames_);
        return Camera::between(from_, to_, eased_ ? smoothstep(linear) : linear);
    }

    const Camera& from() const { return from_; }
    const Camera& to() const { return to_; }
    long long frames() const { return frames_; }
    bool eased() const { return eased_; }
    long long shown() const { return shown_; }  // frames of it drawn so far

    // 0 at 0 and 1 at 1, with no speed at either end; exactly 1 at 1, so the
    // last frame shows the view named.
    static double smoothstep(double t) { return t >= 1.0 ? 1.0 : t * t * (3.0 - 2.0 * t); }

private:
    Camera from_;
    Camera to_;
    long long frames_ = 0;
    bool eased_ = false;
    long long shown_ = 0;
};

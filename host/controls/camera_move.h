#pragma once
// A camera line's move (`camera … over N`): the view taken linearly from one
// camera to another over N frames, one step a frame, the last frame exactly
// at the end. Kept apart from the camera so that whoever replays or records
// a run can tell a move under way from a view moved by hand.

#include "host/controls/camera.h"

class CameraMove {
public:
    // A move from `from` to `to` over `frames` frames; 0 ends any move.
    void start(const Camera& from, const Camera& to, long long frames)
    {
        from_ = from;
        to_ = to;
        frames_ = frames;
        shown_ = 0;
    }
    bool underWay() const { return shown_ < frames_; }
    // One frame further on: the view that frame shows. Only while under way.
    Camera advance()
    {
        ++shown_;
        return Camera::between(from_, to_, static_cast<double>(shown_) / static_cast<double>(frames_));
    }

    const Camera& from() const { return from_; }
    const Camera& to() const { return to_; }
    long long frames() const { return frames_; }
    long long shown() const { return shown_; }  // frames of it drawn so far

private:
    Camera from_;
    Camera to_;
    long long frames_ = 0;
    long long shown_ = 0;
};

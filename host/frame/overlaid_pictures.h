#pragma once
// A run's pictures with each frame's overlay (a session's caption) painted
// on: the one place every picture output takes its pictures from. The
// overlay is the one current when the frame's picture was asked for, kept
// until the picture is taken, a few frames later.

#include <deque>
#include <utility>

#include "host/frame/picture_overlay.h"
#include "host/frame/picture_source.h"

class OverlaidPictures : public PictureSource {
public:
    // The pictures of `source`, each with `current` as it is when asked for.
    OverlaidPictures(PictureSource& source, const PictureOverlay& current) : source_(source), current_(current) {}

    void request() override
    {
        asked_.push_back(current_);
        source_.request();
    }
    void take(Image* picture) override
    {
        source_.take(picture);
        paintOverlay(picture, asked_.front());
        asked_.pop_front();
    }

private:
    PictureSource& source_;
    const PictureOverlay& current_;
    std::deque<PictureOverlay> asked_;  // the overlays of the pictures asked for, not yet taken
};

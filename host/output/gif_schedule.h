#pragma once
// Which frames of a run go into its GIF, and how long each shows there.
// A GIF's delays are whole centiseconds, and browsers and players show a
// delay under 2/100 s as 1/10 s: frames asked for faster than 50 a second
// are dropped, never slowed, so the GIF lasts as long as the animation it
// shows (within one of its frames).
//
// The frames asked for are first, first + every, first + 2 every, ...; the
// k-th of them starts at k * every * step. A frame asked for is kept when
// its start, in whole centiseconds, is at least 2 after the kept one before;
// a kept frame shows until the next kept one starts.

class GifSchedule {
public:
    static constexpr int kShortestDelayCs = 2;

    // `step`: seconds per frame of the run; `every` >= 1; `first`: the first
    // frame the GIF shows.
    GifSchedule(double step, int every, long long first = 0);

    // Whether frame `index` goes into the GIF; ask for frames in order.
    bool keeps(long long index) const { return index == next_; }
    // For the frame just kept: the seconds it shows, whole centiseconds (the
    // GIF writer's running sum of them then rounds to the starts above);
    // moves on to the next.
    double take();

    // Whether frames asked for are dropped (they come faster than 50 a second).
    bool drops() const { return centiseconds_ < kShortestDelayCs; }
    // The frames a second asked for, and the frames a second the GIF shows.
    double askedRate() const { return 100.0 / centiseconds_; }
    double shownRate() const;

private:
    // The start of the k-th frame asked for, in whole centiseconds.
    long long startCs(long long k) const;
    // The frame asked for that is kept after the k-th.
    long long keptAfter(long long k) const;

    double centiseconds_;  // between two frames asked for
    int every_;
    long long first_;
    long long kept_ = 0;  // the frame asked for that is next kept, counted from 0
    long long next_;      // its index in the run
};

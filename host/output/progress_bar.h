#pragma once
// A one-line progress bar on stderr, redrawn in place: the frames done of
// the session's, the time since it started and an estimate of the time
// left (the frames to go at the pace so far). Show it only when stderr is a
// terminal (stderrIsTerminal), so logs and pipes stay clean.

#include <cstdio>
#include <functional>
#include <string>

class ProgressBar {
public:
    // Seconds from some fixed moment, for the time shown.
    using Clock = std::function<double()>;

    // total: the number of steps; the bar is drawn on `out`, timed by `clock`
    // (by default the steady clock) from now on.
    explicit ProgressBar(long long total, std::FILE* out = stderr, Clock clock = {});
    // True when stderr is a terminal.
    static bool stderrIsTerminal();

    void update(long long done);
    // Draws the final state and ends the line.
    void finish();

    // The bar's line for `done` of `total` steps `elapsed` seconds in:
    // "[####------] 12/764 frames, 0:03 elapsed, 3:08 left" ("left" once a
    // step is done).
    static std::string line(long long done, long long total, double elapsed);
    // "0:07", "12:34", "1:02:03": whole seconds, rounded down.
    static std::string duration(double seconds);

private:
    void draw(long long done);

    long long total_;
    std::FILE* out_;
    Clock clock_;
    double start_;
    int lastPermille_ = -1;
    long long lastSecond_ = -1;
};

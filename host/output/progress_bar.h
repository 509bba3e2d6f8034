#pragma once
// A one-line progress bar on stderr, redrawn in place; shown only when stderr
// is a terminal, so logs and pipes stay clean.

#include <cstdio>

class ProgressBar {
public:
    // total: the number of steps; enabled: draw at all.
    ProgressBar(long long total, bool enabled, std::FILE* out = stderr);
    // True when stderr is a terminal.
    static bool stderrIsTerminal();

    void update(long long done);
    // Draws the final state and ends the line.
    void finish();

private:
    void draw(long long done);

    long long total_;
    bool enabled_;
    std::FILE* out_;
    int lastPermille_ = -1;
};

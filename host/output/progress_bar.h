#pragma once
// A one-line progress bar on stderr, redrawn in place. Show it only when
// stderr is a terminal (stderrIsTerminal), so logs and pipes stay clean.

class ProgressBar {
public:
    // total: the number of steps.
    explicit ProgressBar(long long total);
    // True when stderr is a terminal.
    static bool stderrIsTerminal();

    void update(long long done);
    // Draws the final state and ends the line.
    void finish();

private:
    void draw(long long done);

    long long total_;
    int lastPermille_ = -1;
};

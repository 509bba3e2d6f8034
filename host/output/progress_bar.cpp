/*
 * Draws progress on one stderr line, each drawing starting with a carriage return to overwrite the
 * last, until finishing adds the newline.
 */
#include "host/output/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

// At least 1, as both drawing and updating divide by it.
ProgressBar::ProgressBar(long long total) : total_(std::max(1LL, total)) {}

bool ProgressBar::stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ProgressBar::update(long long done)
{
    // Redraw only when the shown figure changes: a terminal write per frame
    // would cost more than some frames do.
    const int permille = static_cast<int>(std::min(1000LL, done * 1000 / total_));
    // With 5000 frames the figure changes every fifth one. The initial -1 matches no figure, so
    // the first update draws.
    if (permille != lastPermille_) {
        lastPermille_ = permille;
        draw(done);
    }
}

void ProgressBar::finish()
{
    draw(total_);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ProgressBar::draw(long long done)
{
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(std::min<long long>(kWidth, done * kWidth / total_));
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) {
        bar[i] = i < filled ? '#' : '-';
    }
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\rmodeler-host [%s] %lld/%lld frames", bar, std::min(done, total_), total_);
    std::fflush(stderr);
}

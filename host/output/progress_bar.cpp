/*
 * Draws a status line over itself by starting each drawing with a carriage return. update decides
 * whether anything visible has changed, draw formats the text through the static line and
 * duration, and finish draws the full bar and moves to a new line. Elapsed time counts from the
 * construction of the bar.
 */
#include "host/output/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string twoDigits(long long value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// A total of at least 1 keeps update from dividing by zero. start_ calls clock_, so clock_ must
// stay declared before it in the class.
ProgressBar::ProgressBar(long long total, std::FILE* out, Clock clock)
    : total_(std::max(1LL, total)), out_(out), clock_(clock ? std::move(clock) : Clock(steadySeconds)), start_(clock_())
{}

bool ProgressBar::stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string ProgressBar::duration(double seconds)
{
    // NaN, infinity and negative times show as 0:00; converting the first two to an integer would
    // be undefined.
    const long long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    const long long hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
    return hours > 0 ? std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest)
                     : std::to_string(minutes) + ":" + twoDigits(rest);
}

std::string ProgressBar::line(long long done, long long total, double elapsed)
{
    constexpr int kWidth = 30;
    total = std::max(1LL, total);
    done = std::clamp(done, 0LL, total);
    // Rounded down, so the bar is full only at the end: 382 of 764 fills 15 of the 30 places.
    const long long filled = done * kWidth / total;
    std::string text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kWidth - filled), '-') + "] " + std::to_string(done) + "/" +
                       std::to_string(total) + " frames, " + duration(elapsed) + " elapsed";
    if (done > 0 && done < total) {
        // At 12 of 764 frames after 3 seconds this gives 3 * 752 / 12 = 188 seconds, shown as
        // 3:08.
        text += ", " + duration(elapsed * static_cast<double>(total - done) / static_cast<double>(done)) + " left";
    }
    return text;
}

void ProgressBar::update(long long done)
{
    // Redraw only when a shown figure changes: a terminal write per frame
    // would cost more than some frames do.
    const int permille = static_cast<int>(std::min(1000LL, done * 1000 / total_));
    const auto second = static_cast<long long>(clock_() - start_);
    // Both remembered figures start at -1, so the first update draws.
    if (permille != lastPermille_ || second != lastSecond_) {
        lastPermille_ = permille;
        lastSecond_ = second;
        draw(done);
    }
}

void ProgressBar::finish()
{
    draw(total_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void ProgressBar::draw(long long done)
{
    // The line is padded so that a shorter one leaves nothing of a longer one behind.
    std::fprintf(out_, "\rmodeler-host %s   ", line(done, total_, clock_() - start_).c_str());
    // No newline ends the text, so a buffered stream could hold it back without this flush.
    std::fflush(out_);
}

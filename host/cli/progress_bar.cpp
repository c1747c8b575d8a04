/*
 * Draws a one-line bar over itself on standard error. The constructor decides once whether it may
 * be shown; update then redraws it, and finish, which the destructor also calls, clears the line.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace gatecomp::cli {

namespace {

constexpr int kWidth = 40;

// Minutes and seconds with fractions dropped: 125.7 gives "2:05".
void clockText(char* out, std::size_t size, double seconds) {
    const long s = static_cast<long>(seconds);
    std::snprintf(out, size, "%ld:%02ld", s / 60, s % 60);
}

}  // namespace

ProgressBar::ProgressBar(std::int64_t totalFrames, double sampleRate, bool allowed)
    : total_(totalFrames),
      sampleRate_(sampleRate),
      shown_(allowed && totalFrames > 0 && static_cast<double>(totalFrames) / sampleRate > kMinSeconds &&
             isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::int64_t doneFrames) {
    if (!shown_) return;
    const int percent = static_cast<int>(doneFrames * 100 / total_);
    // Frequent calls cost little, since a percentage already drawn returns here; the initial -1
    // lets 0% be drawn.
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    char bar[kWidth + 1];
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    char done[32], all[32];
    clockText(done, sizeof done, static_cast<double>(doneFrames) / sampleRate_);
    clockText(all, sizeof all, static_cast<double>(total_) / sampleRate_);
    std::fprintf(stderr, "\rprocessing [%s] %3d%%  %s of %s", bar, percent, done, all);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    // Makes a second call harmless, and writes no escape codes if nothing was drawn.
    if (!drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace gatecomp::cli

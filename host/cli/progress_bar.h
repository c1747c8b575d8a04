// A progress bar on standard error while a file is processed, shown only when
// standard error is a terminal and the file is long (more than 30 s of
// audio); it redraws when the percentage changes and is erased at the end.
#pragma once

#include <cstdint>

namespace gatecomp::cli {

class ProgressBar {
public:
    // `allowed` false (--quiet, --no-progress) never shows it.
    ProgressBar(std::int64_t totalFrames, double sampleRate, bool allowed);
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    ~ProgressBar();

    void update(std::int64_t doneFrames);
    // Erases the bar.
    void finish();

    static constexpr double kMinSeconds = 30.0;

private:
    std::int64_t total_;
    double sampleRate_;
    bool shown_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

}  // namespace gatecomp::cli

// What the key filters should do to a steady sine, worked out here from the
// filter's definition alone (second-order Butterworth sections, made digital
// by the bilinear transform with the corner prewarped): never from the
// kit's coefficients. And the steady sines and their measured level.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace hosttest {

// The magnitude in dB of a second-order Butterworth section at `hz`, corner
// `cornerHz`, at `rate`. The analog low-pass has |H(jw)|^2 = 1 / (1 + (w/wc)^4)
// (the high-pass: (w/wc)^4 / (1 + (w/wc)^4)); the bilinear transform maps the
// digital frequency f to the analog tan(pi f / rate), and prewarping maps the
// corner the same way, so the digital response is the analog one at the
// ratio of the two tangents: exactly -3.01 dB at the corner at every rate,
// and -12.3 dB an octave out (the -12 dB/oct asymptote) where the rate is
// far above both frequencies, more towards half the rate.
inline double butterworthDb(bool highPass, double hz, double cornerHz, double rate) {
    const double r = std::tan(std::numbers::pi * hz / rate) / std::tan(std::numbers::pi * cornerHz / rate);
    const double r4 = r * r * r * r;
    return 10.0 * std::log10(highPass ? r4 / (1.0 + r4) : 1.0 / (1.0 + r4));
}

// A sine of `amplitude` at `hz`, `frames` long, as float samples.
inline std::vector<float> steadySine(double hz, double amplitude, double rate, std::size_t frames) {
    std::vector<float> x(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    }
    return x;
}

// The frames that hold a whole number of periods of `hz` (at least one),
// about `seconds` long: an RMS over them has no part-period error.
inline std::size_t wholePeriods(double hz, double rate, double seconds) {
    const double periods = std::fmax(1.0, std::round(seconds * hz));
    return static_cast<std::size_t>(std::lround(periods * rate / hz));
}

// The RMS of x over [from, from + frames).
inline double rmsOf(const std::vector<float>& x, std::size_t from, std::size_t frames) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + frames; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(frames));
}

// The RMS of the part of x over [from, from + frames) that is a sine of `hz`
// (its projection on the sine and cosine of `hz`): over whole periods of it,
// and of every other tone in x, the other tones add nothing.
inline double toneRmsOf(const std::vector<float>& x, double hz, double rate, std::size_t from, std::size_t frames) {
    double re = 0.0, im = 0.0;
    for (std::size_t i = from; i < from + frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    return std::sqrt(2.0 * (re * re + im * im)) / static_cast<double>(frames);
}

inline double dbOf(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace hosttest

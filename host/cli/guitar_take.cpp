#include "guitar_take.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace gatecomp::cli {

namespace {

struct Note {
    double start;      // s
    double length;     // s until the string is muted
    double frequency;  // Hz
    double amplitude;  // rough peak, linear
};

constexpr Note kNotes[] = {
    {0.30, 1.00, 82.41, 0.85},   // low E, hard, then muted
    {2.00, 0.60, 110.00, 0.50},  // A
    {3.30, 0.90, 146.83, 0.90},  // D, hard
    {4.90, 0.70, 196.00, 0.22},  // G, soft (below the compressor threshold)
    {6.30, 10.0, 164.81, 0.80},  // E, left to ring out into the noise
};

constexpr int kHarmonics = 6;
constexpr double kDecaySeconds = 0.5;  // fundamental; higher harmonics die faster
constexpr double kMuteSeconds = 0.015;
constexpr double kPickSeconds = 0.0015;

double noteAt(const Note& n, double t) {
    if (t < 0.0) return 0.0;
    double sum = 0.0;
    for (int h = 1; h <= kHarmonics; ++h) {
        const double decay = std::exp(-t * (1.0 + 0.6 * (h - 1)) / kDecaySeconds);
        sum += std::sin(2.0 * std::numbers::pi * h * n.frequency * t + 0.7 * h) * decay / std::pow(h, 1.1);
    }
    const double pick = 1.0 - std::exp(-t / kPickSeconds);
    const double mute = t > n.length ? std::exp(-(t - n.length) / kMuteSeconds) : 1.0;
    return n.amplitude * 0.55 * sum * pick * mute;
}

}  // namespace

std::vector<float> guitarTake() {
    const int frames = static_cast<int>(kTakeSeconds * kTakeSampleRate);
    std::vector<float> take(static_cast<std::size_t>(frames));
    std::uint32_t noise = 2024;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kTakeSampleRate;
        double x = 0.0;
        for (const Note& n : kNotes) x += noteAt(n, t - n.start);
        // Mains hum with two harmonics, and uniform hiss.
        x += 0.0005 * std::sin(2.0 * std::numbers::pi * 50.0 * t) + 0.0002 * std::sin(2.0 * std::numbers::pi * 150.0 * t);
        noise = noise * 1664525u + 1013904223u;
        x += (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.0022;
        take[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    return take;
}

}  // namespace gatecomp::cli

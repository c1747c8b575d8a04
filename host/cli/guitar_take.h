// The demo's input: a synthesized electric-guitar take, mono, with plucked
// notes of different loudness, muted rests, a let-ring tail and a hum-and-
// hiss noise floor (about -55 dBFS peak) under everything, so that the gate
// has noise to close on and the compressor has peaks to reduce.
#pragma once

#include <vector>

namespace gatecomp::cli {

inline constexpr int kTakeSampleRate = 48000;
inline constexpr double kTakeSeconds = 10.0;

std::vector<float> guitarTake();

}  // namespace gatecomp::cli

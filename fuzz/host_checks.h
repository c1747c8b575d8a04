// What a host may count on after every run of a plugin:
//  - every frame of every connected output is written (no poison left);
//  - for finite input (and a finite key where the key is connected) no output
//    sample is NaN. The settings are always finite here: every control keeps
//    a finite value inside its range whatever a host sends (NaN is ignored,
//    infinities and values past the ends are limited to them), so "finite
//    settings" holds for every sequence of control values;
//  - the meters are written (after a block with frames), never NaN, and finite
//    for finite input up to kOrdinaryPeak (120 dB over full scale): the
//    detector's arithmetic is float, and a magnitude near the largest float
//    overflows it to an infinite level, which the meter shows as such;
//  - the call allocated and released nothing.
// A broken promise aborts with the block's description (GCFUZZ_CHECK).
#pragma once

#include <cstddef>

#include "host_block.h"

namespace gcfuzz {

inline constexpr float kOrdinaryPeak = 1e6f;

// `connected`: bit c set where output c was connected; `keyHeard`: whether a
// connected key could reach the detector.
void checkOutputs(const HostBlock& block, unsigned connected, bool keyHeard, const char* who);

// One meter value after a block with frames.
void checkMeter(float value, const HostBlock& block, bool keyHeard, const char* meter, const char* who);

// The allocation count of a call that must not allocate.
void checkNoAllocation(std::size_t count, const char* call, const char* who);

}  // namespace gcfuzz

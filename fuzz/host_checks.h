// What a host may count on after every run of a plugin:
//  - every frame of every connected output is written (no poison left);
//  - for finite input (and a finite key where the key is connected) no output
//    sample is NaN: in this block, whatever earlier blocks held (a NaN or an
//    infinity heard before must not stay in the detector's or the key
//    filters' state). The settings are always finite here: every control
//    keeps a finite value inside its range whatever a host sends (NaN is
//    ignored, infinities and values past the ends are limited to them), so
//    "finite settings" holds for every sequence of control values;
//  - the meters are written (after a block with frames) and never NaN; finite
//    for finite input as long as nothing since the processing last started
//    over (activation, reset, a new instance) was louder than kOrdinaryPeak
//    (120 dB over full scale): the detector's arithmetic is float, a
//    magnitude near the largest float overflows its envelope to infinity,
//    which then decays no more and the meter shows;
//  - the call allocated and released nothing.
// A broken promise aborts with the block's description (GCFUZZ_CHECK).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_block.h"

namespace gcfuzz {

inline constexpr float kOrdinaryPeak = 1e6f;

// The longest delay the lookahead puts on the output: 10 ms at the highest
// accepted rate, in frames; and the longest a sample can hold a level the
// meters read: that delay and the gate detector's 15 ms window.
inline constexpr std::int64_t kLongestDelayFrames = 7680;
inline constexpr std::int64_t kLongestReachFrames = kLongestDelayFrames + 11520;

// What the processing has heard: this block, the loudest sample since the
// processing last started over, and where it last heard a sample that is not
// finite (which the lookahead's delay may bring out up to
// kLongestDelayFrames later).
class InputHistory {
public:
    void startOver() { *this = InputHistory{}; }
    // A block's inputs, and its keys where they were connected.
    void add(const HostBlock& block, bool keyConnected);
    // Whether this block's samples are finite.
    bool finite() const { return finite_; }
    // Finite, with nothing that is not finite within kLongestReachFrames
    // before, and nothing since the start louder than kOrdinaryPeak.
    bool ordinary() const {
        return finite_ && start_ - lastWildBefore_ > kLongestReachFrames && peak_ <= kOrdinaryPeak;
    }
    float peak() const { return peak_; }
    // Whether a sample that is not finite came at or before output frame `i`
    // of this block, within the longest delay: the output there may be NaN.
    bool wildReaches(std::uint32_t i) const;

private:
    bool finite_ = true;
    float peak_ = 0.0f;
    std::int64_t start_ = 0;            // this block's first frame, counted since the start
    std::int64_t next_ = 0;             // the next block's
    std::int64_t firstWildHere_ = -1;   // in this block, -1 for none
    std::int64_t lastWildBefore_ = -kLongestReachFrames - 1;  // before this block, counted since the start
    std::int64_t lastWildHere_ = -1;
};

// `connected`: bit c set where output c was connected; `history` includes
// this block.
void checkOutputs(const HostBlock& block, unsigned connected, const InputHistory& history, const char* who);

// One meter value after a block with frames.
void checkMeter(float value, const InputHistory& history, const char* meter, const char* who);

// The allocation count of a call that must not allocate.
void checkNoAllocation(std::size_t count, const char* call, const char* who);

}  // namespace gcfuzz

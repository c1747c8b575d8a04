// The buffers of one block as a host hands them to a plugin: each channel's
// input, output and side-chain key in an allocation of exactly its frames
// (AddressSanitizer catches a sample read or written past either end), the
// outputs filled with a poison pattern that no processing makes, so that a
// frame left unwritten shows.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "host_actions.h"

namespace gcfuzz {

// A signalling NaN: arithmetic quiets every NaN it passes on, and no input
// sample is made with these bits, so an output sample that holds them was
// never written.
inline constexpr std::uint32_t kPoisonBits = 0x7FA0DEADu;
inline bool isPoison(float v) { return std::bit_cast<std::uint32_t>(v) == kPoisonBits; }
inline float poison() { return std::bit_cast<float>(kPoisonBits); }

class HostBlock {
public:
    // Inputs and keys made from the action's signals; outputs poisoned (or,
    // in place, the inputs themselves).
    HostBlock(const Action& run, int channels);

    std::uint32_t frames() const { return frames_; }
    int channels() const { return channels_; }
    float* input(int c) const { return in_[c].get(); }
    float* output(int c) const { return inPlace_ ? in_[c].get() : out_[c].get(); }
    const float* key(int c) const { return key_[c].get(); }
    bool inPlace() const { return inPlace_; }
    // Whether every sample of the inputs, and of the keys, is finite.
    bool finiteInput() const { return finiteInput_; }
    bool finiteKey() const { return finiteKey_; }
    // The largest magnitude of a finite input or key sample.
    float peak() const { return peak_; }
    // The first and the last frame with a sample that is not finite, in the
    // inputs or in the keys; -1 for none.
    std::int64_t firstWildInput() const { return wildInput_[0]; }
    std::int64_t lastWildInput() const { return wildInput_[1]; }
    std::int64_t firstWildKey() const { return wildKey_[0]; }
    std::int64_t lastWildKey() const { return wildKey_[1]; }

private:
    // Returns whether every sample is finite.
    bool fill(float* samples, Signal signal, float amplitude, std::uint32_t seed);

    std::uint32_t frames_;
    int channels_;
    bool inPlace_;
    bool finiteInput_ = true;
    bool finiteKey_ = true;
    float peak_ = 0.0f;
    std::int64_t wildInput_[2] = {-1, -1}, wildKey_[2] = {-1, -1};
    std::unique_ptr<float[]> in_[2], out_[2], key_[2];
};

}  // namespace gcfuzz

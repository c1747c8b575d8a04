/*
 * Judges a plugin's outputs, meters and allocation counts after a call. InputHistory places each
 * block on a running frame count, so that NaN is excused only where non-finite input can still
 * reach. add() must therefore take a block before its outputs are checked.
 */
#include "host_checks.h"

#include <algorithm>
#include <cmath>

#include "fuzz_check.h"

namespace gcfuzz {

void InputHistory::add(const HostBlock& block, bool keyConnected) {
    finite_ = block.finiteInput() && (!keyConnected || block.finiteKey());
    peak_ = std::fmax(peak_, block.peak());
    // Needs the previous block's start_, so it comes before start_ moves on: start 128 and last
    // wild frame 10 give 138.
    if (lastWildHere_ >= 0) lastWildBefore_ = start_ + lastWildHere_;
    start_ = next_;
    next_ += block.frames();
    // A negative frame means none, so plain min would be wrong: (-1, 7) must give 7.
    const auto earlier = [](std::int64_t a, std::int64_t b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); };
    firstWildHere_ = keyConnected ? earlier(block.firstWildInput(), block.firstWildKey()) : block.firstWildInput();
    lastWildHere_ = keyConnected ? std::max(block.lastWildInput(), block.lastWildKey()) : block.lastWildInput();
}

bool InputHistory::wildReaches(std::uint32_t i) const {
    // Once a wild sample has occurred in this block, every later frame of it is excused, whatever
    // the delay.
    if (firstWildHere_ >= 0 && firstWildHere_ <= static_cast<std::int64_t>(i)) return true;
    return start_ + static_cast<std::int64_t>(i) - lastWildBefore_ <= kLongestDelayFrames;
}

void checkOutputs(const HostBlock& block, unsigned connected, const InputHistory& history, const char* who) {
    for (int c = 0; c < block.channels(); ++c) {
        if ((connected & (1u << c)) == 0) continue;
        const float* out = block.output(c);
        for (std::uint32_t i = 0; i < block.frames(); ++i) {
            // Poison is itself a NaN, so this test comes first to name the real cause.
            GCFUZZ_CHECK(!isPoison(out[i]), "%s: output %d frame %u of %u not written", who, c, i, block.frames());
            GCFUZZ_CHECK(history.wildReaches(i) || !std::isnan(out[i]),
                         "%s: output %d frame %u of %u is NaN for finite input", who, c, i, block.frames());
        }
    }
}

void checkMeter(float value, const InputHistory& history, const char* meter, const char* who) {
    GCFUZZ_CHECK(!isPoison(value), "%s: meter %s not written", who, meter);
    GCFUZZ_CHECK(!std::isnan(value), "%s: meter %s is NaN", who, meter);
    // Infinity is accepted when the history is not ordinary; NaN never is.
    GCFUZZ_CHECK(!history.ordinary() || std::isfinite(value), "%s: meter %s is %g for finite input of peak %g", who,
                 meter, static_cast<double>(value), static_cast<double>(history.peak()));
}

void checkNoAllocation(std::size_t count, const char* call, const char* who) {
    GCFUZZ_CHECK(count == 0, "%s: %s allocated or released memory %zu time(s)", who, call, count);
}

}  // namespace gcfuzz

/*
 * Judges what a plugin left behind after a run. A session adds the block to its InputHistory
 * first, then passes that history to the output and meter checks, which demand more the tamer the
 * input was. The first broken promise aborts.
 */
#include "host_checks.h"

#include <cmath>

#include "fuzz_check.h"

namespace gcfuzz {

void InputHistory::add(const HostBlock& block, bool keyConnected) {
    // Finiteness is replaced with each block while the peak accumulates: after a block at 1e20, a
    // quiet finite one must again give no NaN outputs, but its meters may still be infinite.
    finite_ = block.finiteInput() && (!keyConnected || block.finiteKey());
    peak_ = std::fmax(peak_, block.peak());
}

void checkOutputs(const HostBlock& block, unsigned connected, const InputHistory& history, const char* who) {
    const bool finite = history.finite();
    for (int c = 0; c < block.channels(); ++c) {
        if ((connected & (1u << c)) == 0) continue;
        const float* out = block.output(c);
        for (std::uint32_t i = 0; i < block.frames(); ++i) {
            // Poison is itself a NaN, so it is tested first to report a missing write as such.
            // Infinite outputs pass both checks.
            GCFUZZ_CHECK(!isPoison(out[i]), "%s: output %d frame %u of %u not written", who, c, i, block.frames());
            GCFUZZ_CHECK(!finite || !std::isnan(out[i]), "%s: output %d frame %u of %u is NaN for finite input", who,
                         c, i, block.frames());
        }
    }
}

void checkMeter(float value, const InputHistory& history, const char* meter, const char* who) {
    GCFUZZ_CHECK(!isPoison(value), "%s: meter %s not written", who, meter);
    GCFUZZ_CHECK(!std::isnan(value), "%s: meter %s is NaN", who, meter);
    GCFUZZ_CHECK(!history.ordinary() || std::isfinite(value), "%s: meter %s is %g for finite input of peak %g", who,
                 meter, static_cast<double>(value), static_cast<double>(history.peak()));
}

void checkNoAllocation(std::size_t count, const char* call, const char* who) {
    GCFUZZ_CHECK(count == 0, "%s: %s allocated or released memory %zu time(s)", who, call, count);
}

}  // namespace gcfuzz

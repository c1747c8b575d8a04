// Runs a case of the corpus on a pair of entry points and records its result:
// after each call, every sample of each buffer of the call (from a guard
// sample before the lowest one the call may touch to one after the highest,
// pre-filled with a fixed pattern), the state block and *numFramesOut.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus.h"

namespace gatecomp::reference {

struct EntryPoints {
    GateCompProcessFn mono;
    GateCompProcessFn stereo;
};

// One recorded value and where it comes from.
struct Value {
    enum class Kind : std::uint8_t { Float32Sample, Int16Sample, StateField, FramesOut, Unused };
    std::uint32_t bits;
    Kind kind;
    std::uint8_t call;
    std::uint8_t buffer;  // 0, 1: inputs[0..1]; 2, 3: outputs[0..1]; the field for a StateField
    std::int32_t index;   // sample position in the buffer, counted from the guard sample
};

struct CaseResult {
    std::vector<Value> values;
    std::uint64_t digest() const;
    std::array<std::uint32_t, 6> finalState() const;
};

// The x87 precision (53 or 64) and the caller's SSE register (where the
// processor has one) are set around every call of the case.
CaseResult runCase(const Case& c, EntryPoints entries, int x87PrecisionBits);

// "call 2, outputs[0] sample 5 (Float32 0x3f800000 = 1)".
std::string describe(const Value& v);
// The value alone: "0x3f800000 = 1".
std::string describeBits(const Value& v);

}  // namespace gatecomp::reference

// The call of a fuzz case as the plainest host makes it: contiguous buffers
// of stride 1 holding the samples the case delivers frame by frame, channel
// count 1 or 2, numOutputChannels 2, zero reserved words, every format word
// equal to that of inputs[0]. What the fuzzed call computes must not depend
// on any of the differences.
#pragma once

#include <cstdint>
#include <vector>

#include "call_case.h"
#include "control_registers.h"

namespace gcfuzz {

struct ReferenceResult {
    GateCompState state;
    std::vector<std::uint8_t> outputs[2];  // frame by frame
    ControlRegisters after;
};

ReferenceResult referenceCall(const CallCase& c, int channels, GateCompProcessFn fn, ControlRegisters entry);

}  // namespace gcfuzz

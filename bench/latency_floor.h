// The latency floor: the shortest frame loop that still does what no correct
// implementation of the chain can shorten. Each frame the envelope is loaded
// from the state block as a float, widened, moved toward the detector input
// by a subtraction, a multiplication and an addition, rounded and stored; the
// next frame cannot start its envelope before that store. The compressor and
// gate gains run the same recurrence beside it, and their product is applied
// to the sample(s). No coefficient choice, no curve, no meters, no guards.
// The benchmark's buffers are contiguous, so strides are not applied.
//
// Same calling convention as the library's entry points, so the benchmark
// drives it exactly as it drives a deliverable.
#pragma once

#include "gatecomp/gatecomp.h"

namespace gcbench {

void GATECOMP_CALL floorMono(const ChannelBuffer* inputs, int32_t numInputChannels, int32_t numFrames,
                             const ChannelBuffer* outputs, int32_t numOutputChannels, int32_t* numFramesOut,
                             const GateCompParams* params, GateCompState* state, const float* const* curveTable);

void GATECOMP_CALL floorStereo(const ChannelBuffer* inputs, int32_t numInputChannels, int32_t numFrames,
                               const ChannelBuffer* outputs, int32_t numOutputChannels, int32_t* numFramesOut,
                               const GateCompParams* params, GateCompState* state, const float* const* curveTable);

}  // namespace gcbench

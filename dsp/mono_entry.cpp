// The mono unit: GuitarGateCompMproc and its load-time DAZ probe.
#include "dsp/call_arguments.h"
#include "dsp/daz_probe.h"
#include "dsp/fp_mode_scope.h"
#include "dsp/frame_loops.h"
#include "module/this_build.h"

namespace gatecomp::dsp {
namespace {

struct MonoUnit;
using Daz = UnitDazFlag<kThisBuild.fpMode, MonoUnit>;

// Runs at load, before the stereo unit's probe (link order).
__attribute__((constructor)) void probeDazSupport() { Daz::probe(); }

template <SampleFormat F>
void processMono(const GateCompParams& params, const float* curve, std::int32_t numFrames,
                 const ChannelBuffer& input, const ChannelBuffer& output, GateCompState& state) {
    using C = Chain<kThisBuild, Loop::Mono, F>;
    const auto in = cursorOf<typename C::Sample>(input);
    const auto out = cursorOf<typename C::Sample>(output);
    if (numFrames <= 0) return;
    runOneChannel<kThisBuild, Loop::Mono, F>(C::CallValues::make(params, curve), numFrames, in, out, state);
}

}  // namespace
}  // namespace gatecomp::dsp

using gatecomp::kThisBuild;
using gatecomp::dsp::FpModeScope;
using Format = gatecomp::dsp::SampleFormat;

extern "C" GATECOMP_API void GATECOMP_CALL GuitarGateCompMproc(const ChannelBuffer* inputs, std::int32_t numInputChannels,
                                                               std::int32_t numFrames, const ChannelBuffer* outputs,
                                                               std::int32_t /*numOutputChannels*/, std::int32_t* numFramesOut,
                                                               const GateCompParams* params, GateCompState* state,
                                                               const float* const* curveTable) {
    const FpModeScope<kThisBuild.fpMode> scope{gatecomp::dsp::Daz::supported()};
    *numFramesOut = numFrames;
    const auto args = gatecomp::dsp::readCallArguments(params, curveTable);
    if (numInputChannels != 1) return;
    switch (static_cast<Format>(inputs[0].format)) {
        case Format::Int16:
            gatecomp::dsp::processMono<Format::Int16>(args.params, args.curve, numFrames, inputs[0], outputs[0], *state);
            return;
        case Format::Float32:
            gatecomp::dsp::processMono<Format::Float32>(args.params, args.curve, numFrames, inputs[0], outputs[0], *state);
            return;
    }
}

// The stereo unit: GuitarGateCompSproc and its load-time DAZ probe.
#include "dsp/call_arguments.h"
#include "dsp/daz_probe.h"
#include "dsp/fp_mode_scope.h"
#include "dsp/frame_loops.h"
#include "module/this_build.h"

namespace gatecomp::dsp {
namespace {

struct StereoUnit;
using Daz = UnitDazFlag<kThisBuild.fpMode, StereoUnit>;

// Runs at load, after the mono unit's probe (link order).
__attribute__((constructor)) void probeDazSupport() { Daz::probe(); }

template <SampleFormat F>
void processOneChannel(const GateCompParams& params, const float* curve, std::int32_t numFrames,
                       const ChannelBuffer* inputs, const ChannelBuffer* outputs, GateCompState* state) {
    using C = Chain<kThisBuild, Loop::StereoOneChannel, F>;
    const auto in = cursorOf<typename C::Sample>(inputs[0]);
    const auto out = cursorOf<typename C::Sample>(outputs[0]);
    if (numFrames <= 0) return;
    runOneChannel<kThisBuild, Loop::StereoOneChannel, F>(C::CallValues::make(params, curve), numFrames, in, out,
                                                         *state);
}

template <SampleFormat F>
void processPair(const GateCompParams& params, const float* curve, std::int32_t numFrames,
                 const ChannelBuffer* inputs, const ChannelBuffer* outputs, GateCompState* state) {
    using C = Chain<kThisBuild, Loop::StereoPair, F>;
    using S = typename C::Sample;
    const auto in0 = cursorOf<S>(inputs[0]), in1 = cursorOf<S>(inputs[1]);
    const auto out0 = cursorOf<S>(outputs[0]), out1 = cursorOf<S>(outputs[1]);
    if (numFrames <= 0) return;
    runPair<kThisBuild, F>(C::CallValues::make(params, curve), numFrames, in0, in1, out0, out1, *state);
}

}  // namespace
}  // namespace gatecomp::dsp

using gatecomp::kThisBuild;
using gatecomp::dsp::FpModeScope;
using Format = gatecomp::dsp::SampleFormat;

// numInputChannels 1 is one channel; every other value (0 and negative
// included) is a linked pair.
extern "C" GATECOMP_API void GATECOMP_CALL GuitarGateCompSproc(const ChannelBuffer* inputs, std::int32_t numInputChannels,
                                                               std::int32_t numFrames, const ChannelBuffer* outputs,
                                                               std::int32_t /*numOutputChannels*/, std::int32_t* numFramesOut,
                                                               const GateCompParams* params, GateCompState* state,
                                                               const float* const* curveTable) {
    const FpModeScope<kThisBuild.fpMode> scope{gatecomp::dsp::Daz::supported()};
    *numFramesOut = numFrames;
    const auto args = gatecomp::dsp::readCallArguments(params, curveTable);
    const bool oneChannel = numInputChannels == 1;
    switch (static_cast<Format>(inputs[0].format)) {
        case Format::Int16:
            if (oneChannel) {
                gatecomp::dsp::processOneChannel<Format::Int16>(args.params, args.curve, numFrames, inputs, outputs, state);
            } else {
                gatecomp::dsp::processPair<Format::Int16>(args.params, args.curve, numFrames, inputs, outputs, state);
            }
            return;
        case Format::Float32:
            if (oneChannel) {
                gatecomp::dsp::processOneChannel<Format::Float32>(args.params, args.curve, numFrames, inputs, outputs, state);
            } else {
                gatecomp::dsp::processPair<Format::Float32>(args.params, args.curve, numFrames, inputs, outputs, state);
            }
            return;
    }
}

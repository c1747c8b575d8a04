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

// Runs at load, after the mono unit's probe.
// The priority keeps link order (mono unit, then stereo unit) also where the
// runtime runs plain constructors last-linked first (mingw-w64).
__attribute__((constructor(102))) void probeDazSupport() { Daz::probe(); }

}  // namespace
}  // namespace gatecomp::dsp

// numInputChannels 1 is one channel; every other value (0 and negative
// included) is a linked pair.
extern "C" GATECOMP_API void GATECOMP_CALL GuitarGateCompSproc(const ChannelBuffer* inputs, std::int32_t numInputChannels,
                                                               std::int32_t numFrames, const ChannelBuffer* outputs,
                                                               std::int32_t /*numOutputChannels*/, std::int32_t* numFramesOut,
                                                               const GateCompParams* params, GateCompState* state,
                                                               const float* const* curveTable) {
    using namespace gatecomp::dsp;
    using gatecomp::kThisBuild;
    const FpModeScope<kThisBuild.fpMode> scope{Daz::supported()};
    *numFramesOut = numFrames;
    const CallArguments a = readCallArguments(params, curveTable);
    const bool oneChannel = numInputChannels == 1;
    constexpr Loop kOne = Loop::StereoOneChannel;
    switch (static_cast<Format>(inputs[0].format)) {
        case Format::Int16:
            if (oneChannel) {
                processOneChannel<kThisBuild, kOne, Format::Int16>(a.params, a.curve, numFrames, inputs[0],
                                                                         outputs[0], state);
            } else {
                processPair<kThisBuild, Format::Int16>(a.params, a.curve, numFrames, inputs, outputs, state);
            }
            return;
        case Format::Float32:
            if (oneChannel) {
                processOneChannel<kThisBuild, kOne, Format::Float32>(a.params, a.curve, numFrames, inputs[0],
                                                                           outputs[0], state);
            } else {
                processPair<kThisBuild, Format::Float32>(a.params, a.curve, numFrames, inputs, outputs, state);
            }
            return;
    }
}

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

// Runs at load, before the stereo unit's probe.
// The priority keeps link order (mono unit, then stereo unit) also where the
// runtime runs plain constructors last-linked first (mingw-w64).
__attribute__((constructor(101))) void probeDazSupport() { Daz::probe(); }

}  // namespace
}  // namespace gatecomp::dsp

extern "C" GATECOMP_API void GATECOMP_CALL GuitarGateCompMproc(const ChannelBuffer* inputs, std::int32_t numInputChannels,
                                                               std::int32_t numFrames, const ChannelBuffer* outputs,
                                                               std::int32_t /*numOutputChannels*/, std::int32_t* numFramesOut,
                                                               const GateCompParams* params, GateCompState* state,
                                                               const float* const* curveTable) {
    using namespace gatecomp::dsp;
    using gatecomp::kThisBuild;
    const FpModeScope<kThisBuild.fpMode> scope{Daz::supported()};
    *numFramesOut = numFrames;
    const CallArguments args = readCallArguments(params, curveTable);
    if (numInputChannels != 1) return;
    switch (static_cast<Format>(inputs[0].format)) {
        case Format::Int16:
            processOneChannel<kThisBuild, Loop::Mono, Format::Int16>(args.params, args.curve, numFrames,
                                                                            inputs[0], outputs[0], state);
            return;
        case Format::Float32:
            processOneChannel<kThisBuild, Loop::Mono, Format::Float32>(args.params, args.curve, numFrames,
                                                                              inputs[0], outputs[0], state);
            return;
    }
}

// The richer chain's entry points, compiled into the kit for the two
// deliverables pickBuild chooses on an SSE2 processor. This file is compiled
// with the deliverables' SSE2 arithmetic flags (host_kit.cmake); it includes
// nothing of the rest of the kit, so that no inline function compiled here
// for SSE2 stands in for the other units' copies in a kit built for every
// x86 processor.
#include "dsp/rich_entry.h"

#include "gatecomp/rich_records.h"
#include "host/kit/rich_entry_tables.h"
#include "module/build_profile.h"

#if !defined(__SSE2_MATH__) && !defined(__aarch64__) && !defined(__arm__)
#error "the richer chain does its double arithmetic in SSE2 (-msse2 -mfpmath=sse)"
#endif

namespace gatecomp::kit {

namespace {

template <int Line, Target T>
struct RichOf {
    static_assert(profileIndex(Line, T) < kBuildProfiles.size(), "module/builds.txt lacks a build of the richer chain");
    using Entry = dsp::RichEntry<kBuildProfiles[profileIndex(Line, T) % kBuildProfiles.size()]>;

    static void mono(const ChannelBuffer* inputs, std::int32_t numInputChannels, std::int32_t numFrames,
                     const ChannelBuffer* outputs, std::int32_t /*numOutputChannels*/, std::int32_t* numFramesOut,
                     const GateCompParams* params, GateCompState* state, const float* const* curveTable,
                     const ChannelBuffer* key, std::int32_t numKeyChannels, const RichParams* richParams,
                     RichState* richState) {
        Entry::mono(inputs, numInputChannels, numFrames, outputs, numFramesOut, params, state, curveTable,
                    dsp::RichArguments{key, numKeyChannels, richParams, richState});
    }

    static void stereo(const ChannelBuffer* inputs, std::int32_t numInputChannels, std::int32_t numFrames,
                       const ChannelBuffer* outputs, std::int32_t /*numOutputChannels*/, std::int32_t* numFramesOut,
                       const GateCompParams* params, GateCompState* state, const float* const* curveTable,
                       const ChannelBuffer* key, std::int32_t numKeyChannels, const RichParams* richParams,
                       RichState* richState) {
        Entry::stereo(inputs, numInputChannels, numFrames, outputs, numFramesOut, params, state, curveTable,
                      dsp::RichArguments{key, numKeyChannels, richParams, richState});
    }

    static constexpr RichEntryPoints kEntries{&mono, &stereo};
};

}  // namespace

const RichEntryPoints kRichGenericMultiCore = RichOf<3, Target::GENERIC_MULTI_CORE>::kEntries;
const RichEntryPoints kRichPentium4 = RichOf<3, Target::PENTIUM4>::kEntries;

}  // namespace gatecomp::kit

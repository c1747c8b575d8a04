// With every extra setting neutral, the richer chain gives the output and
// meters of the deliverable whose arithmetic it runs, bit for bit, over the
// reference corpus (both entry points, one channel and the linked pair,
// Float32 and Int16, NaN, infinities, denormals, odd strides, aliasing,
// caller modes): once with the library's steps alone and once with every
// extra step running at its neutral value.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "case_run.h"
#include "corpus.h"
#include "direct_call.h"
#include "gatecomp/rich_chain.h"

namespace {

using namespace gatecomp;
using namespace gatecomp::kit;

// The richer chain behind the library's entry-point signature, for the
// reference runner: the extra records live here for the length of a case.
// A case's calls change the library's parameters, the output shift among
// them, as no change of settings does without a gain ramp: before each call
// the gain ramp holds no earlier gain (a NaN target), so that it rests at
// that call's gain.
struct Adapter {
    static inline const RichEntryPoints* entries = nullptr;
    static inline RichParams params{};
    static inline RichState state{};

    static void mono(const ChannelBuffer* inputs, std::int32_t numInputChannels, std::int32_t numFrames,
                     const ChannelBuffer* outputs, std::int32_t numOutputChannels, std::int32_t* numFramesOut,
                     const GateCompParams* p, GateCompState* s, const float* const* curveTable) {
        state.gainTarget = std::numeric_limits<double>::quiet_NaN();
        entries->mono(inputs, numInputChannels, numFrames, outputs, numOutputChannels, numFramesOut, p, s,
                      curveTable, nullptr, 0, &params, &state);
    }
    static void stereo(const ChannelBuffer* inputs, std::int32_t numInputChannels, std::int32_t numFrames,
                       const ChannelBuffer* outputs, std::int32_t numOutputChannels, std::int32_t* numFramesOut,
                       const GateCompParams* p, GateCompState* s, const float* const* curveTable) {
        state.gainTarget = std::numeric_limits<double>::quiet_NaN();
        entries->stereo(inputs, numInputChannels, numFrames, outputs, numOutputChannels, numFramesOut, p, s,
                        curveTable, nullptr, 0, &params, &state);
    }
};

struct Variant {
    const char* name;
    RichSteps steps;
};

TEST(RichChainNeutral, EqualsTheDeliverableOverTheReferenceCorpus) {
    const CpuFeatures cpu = detectCpu();
    ASSERT_NE(richBuild(cpu), nullptr);
    int buildsChecked = 0;
    for (const BuildInfo& build : allBuilds()) {
        const RichEntryPoints* rich = richEntryPoints(build);
        if (!rich || !canRun(build, cpu)) continue;
        ++buildsChecked;
        const Deliverable deliverable = Deliverable::load(hosttest::platformDir(), build, cpu);
        const reference::EntryPoints library{deliverable.mono(), deliverable.stereo()};
        const reference::EntryPoints richer{&Adapter::mono, &Adapter::stereo};

        RichSettings neutral = neutralRichSettings();
        neutral.int16Overs = Int16Overs::Wrap;  // the library's own 16-bit results
        RichParams params{};
        ASSERT_TRUE(computeRichParams(neutral, cpu.daz, params).ok());
        for (const Variant v : {Variant{"library steps", RichSteps::Library}, Variant{"all steps", RichSteps::All}}) {
            Adapter::entries = rich;
            Adapter::params = params;
            Adapter::params.steps = v.steps;
            int mismatches = 0;
            for (const reference::Case& c : reference::corpus()) {
                Adapter::state = initialRichState(neutral);
                const auto want = reference::runCase(c, library, 53);
                const auto got = reference::runCase(c, richer, 53);
                ASSERT_EQ(want.values.size(), got.values.size()) << c.name;
                for (std::size_t i = 0; i < want.values.size(); ++i) {
                    if (want.values[i].bits != got.values[i].bits && ++mismatches <= 5) {
                        ADD_FAILURE() << buildName(build) << ", " << v.name << ", case " << c.name << ": "
                                      << reference::describe(got.values[i]) << " is "
                                      << reference::describeBits(got.values[i]) << ", the deliverable's "
                                      << reference::describeBits(want.values[i]);
                    }
                }
            }
            EXPECT_EQ(mismatches, 0) << buildName(build) << ", " << v.name;
        }
    }
    // The build pickBuild chooses, and line 3 PENTIUM4 wherever SSE2 is.
    EXPECT_GE(buildsChecked, 1);
}

}  // namespace

// The floating-point control state around calls: the SSE control/status
// register per policy, the x87 control word in every build, and FTZ and DAZ
// as they show in results.
#include <cmath>
#include <functional>

#include "harness.h"

namespace gctest {
namespace {

constexpr std::uint32_t kControlBits = ~kExceptionFlags & 0xFFFF;
constexpr std::uint32_t kRoundUp = 0x4000;
const float kDenormal = floatOf(0x000116C2);  // about 1e-40

bool cpuSupportsDaz() { return (mxcsrMask() & kDaz) != 0; }

class FpMode : public EveryDeliverable {
protected:
    // One call of each kind: full calls of both entry points and formats, and
    // every kind of early return.
    void callEveryWay(const std::function<void(const char*, bool full)>& check) {
        Rig s = Rig::typical();
        std::vector<float> take = guitarTake(256, 9);
        std::vector<float> out(take.size());
        std::vector<std::int16_t> take16 = toInt16(take), out16(take.size());
        const ChannelBuffer f[2] = {descriptor(take.data(), 1, 1), descriptor(take.data(), 1, 1)};
        const ChannelBuffer fo[2] = {descriptor(out.data(), 1, 1), descriptor(out.data(), 1, 1)};
        const ChannelBuffer i[2] = {descriptor(take16.data(), 1, 3), descriptor(take16.data(), 1, 3)};
        const ChannelBuffer io[2] = {descriptor(out16.data(), 1, 3), descriptor(out16.data(), 1, 3)};
        const ChannelBuffer bad[2] = {descriptor(take.data(), 1, 2), descriptor(take.data(), 1, 2)};
        std::int32_t framesOut = 0;
        const auto n = static_cast<std::int32_t>(take.size());
        struct Call {
            const char* what;
            bool full;
            GateCompProcessFn fn;
            const ChannelBuffer* in;
            std::int32_t channels;
            std::int32_t frames;
            const ChannelBuffer* out;
        };
        const Call calls[] = {
            {"mono Float32", true, lib().mono, f, 1, n, fo},
            {"mono Int16", true, lib().mono, i, 1, n, io},
            {"stereo pair Float32", true, lib().stereo, f, 2, n, fo},
            {"stereo one channel Int16", true, lib().stereo, i, 1, n, io},
            {"mono, no frames", false, lib().mono, f, 1, 0, fo},
            {"mono, two channels", false, lib().mono, f, 2, n, fo},
            {"mono, bad format", false, lib().mono, bad, 1, n, fo},
            {"stereo, no frames", false, lib().stereo, i, 2, -5, io},
            {"stereo, bad format", false, lib().stereo, bad, 2, n, fo},
        };
        for (const Call& c : calls) {
            check(c.what, c.full);
            c.fn(c.in, c.channels, c.frames, c.out, 2, &framesOut, &s.params, &s.state, s.curveTable());
            check(nullptr, c.full);
        }
    }
};

TEST_P(FpMode, ControlStatusRegisterAfterEveryKindOfCall) {
    const std::uint32_t entries[] = {
        kDefaultMxcsr,
        kDefaultMxcsr | kFtz,
        kDefaultMxcsr | kDaz,
        kDefaultMxcsr | kFtz | kDaz | kExceptionFlags,
        kDefaultMxcsr | kRoundUp | 0x0001,  // rounding up, invalid-operation flag raised
    };
    for (const std::uint32_t entry : entries) {
        std::uint32_t before = 0;
        const char* what = nullptr;
        callEveryWay([&](const char* starting, bool full) {
            if (starting) {
                what = starting;
                setMxcsr(entry);
                before = mxcsr();
                return;
            }
            const std::uint32_t after = mxcsr();
            setMxcsr(kDefaultMxcsr);
            SCOPED_TRACE(testing::Message() << what << ", entry 0x" << std::hex << entry << ", after 0x" << after);
            switch (d().policy) {
                case Policy::FlushProbedDaz:
                case Policy::FlushOnly:
                    EXPECT_EQ(after, before);  // the whole register, flags included
                    break;
                case Policy::FlushBoth:
                case Policy::Untouched:
                    EXPECT_EQ(after & kControlBits, before & kControlBits);
                    EXPECT_EQ(after & before & kExceptionFlags, before & kExceptionFlags);  // flags stay raised
                    if (!full) {
                        EXPECT_EQ(after, before);
                    }
                    // Processing is inexact; FlushBoth keeps the flag it raised.
                    if (full && d().policy == Policy::FlushBoth) {
                        EXPECT_NE(after & kInexactFlag, 0u);
                    }
                    break;
            }
        });
    }
}

TEST_P(FpMode, X87ControlWordIsLeftAsTheCallerSetIt) {
    for (const std::uint16_t rounding : {0x0000, 0x0400, 0x0800, 0x0C00}) {
        std::uint16_t before = 0;
        callEveryWay([&](const char* starting, bool) {
            if (starting) {
                setX87ControlWord(static_cast<std::uint16_t>((x87ControlWord() & ~kX87RoundingMask) | rounding));
                before = x87ControlWord();
                return;
            }
            EXPECT_EQ(x87ControlWord(), before);
        });
    }
}

// 16-bit output and the curve index truncate toward zero whatever rounding
// mode the caller has set on either unit.
TEST_P(FpMode, ConversionsTruncateUnderEveryRoundingMode) {
    for (const std::uint16_t rounding : {0, 1, 2, 3}) {
        SCOPED_TRACE(rounding);
        setX87ControlWord(static_cast<std::uint16_t>((x87ControlWord() & ~kX87RoundingMask) | rounding << 10));
        setMxcsr((kDefaultMxcsr & ~0x6000u) | static_cast<std::uint32_t>(rounding) << 13);
        Rig s = Rig::unity();
        s.params.curveGainScale = 0.9f;  // 3 -> about 2.7
        EXPECT_EQ(runOne(lib().mono, s, std::vector<std::int16_t>{3, -3, 1000, -1000}),
                  (std::vector<std::int16_t>{2, -2, 899, -899}));
        Rig curve = Rig::unity(17);
        for (std::size_t k = 0; k < curve.curve.size(); ++k) curve.curve[k] = static_cast<float>(k + 1) / 128.0f;
        runOne(lib().mono, curve, std::vector<float>{0.25f});  // 0.25 x 17 + 0.5 = 4.75
        // Entry 4; stored rounded in the caller's mode, so up to one step above.
        EXPECT_NEAR(curve.state.compGain, 5.0f / 128, 1e-6f);
        setMxcsr(kDefaultMxcsr);
    }
}

// A denormal input sample times a large gain would be a normal output; DAZ
// reads the sample as 0, so only the output guard remains.
TEST_P(FpMode, DenormalsAreZeroWhereTheBuildOrTheCallerSetsIt) {
    for (const bool callerDaz : {false, true}) {
        SCOPED_TRACE(callerDaz ? "caller DAZ set" : "caller DAZ clear");
        const bool daz = d().isa == Isa::Sse2 &&
                         (callerDaz || d().policy == Policy::FlushBoth ||
                          (d().policy == Policy::FlushProbedDaz && cpuSupportsDaz()));
        setMxcsr(kDefaultMxcsr | (callerDaz ? kDaz : 0));
        Rig s = Rig::unity();
        s.params.outputShift = 30;
        const float out = runOne(lib().mono, s, std::vector<float>{kDenormal})[0];
        setMxcsr(kDefaultMxcsr);
        const float guardOnly = d().guards ? kGuardFloat : 0.0f;
        if (daz) {
            EXPECT_EQ(bitsOf(out), bitsOf(guardOnly));
        } else {
            EXPECT_GT(out, guardOnly + 1e-31f);
        }
    }
}

// A gate gain that decays below the float range is flushed to 0 under FTZ
// and kept as a denormal otherwise (the x87 unit knows no FTZ).
TEST_P(FpMode, FlushToZeroWhereTheBuildOrTheCallerSetsIt) {
    for (const bool callerFtz : {false, true}) {
        SCOPED_TRACE(callerFtz ? "caller FTZ set" : "caller FTZ clear");
        const bool ftz = d().isa == Isa::Sse2 && (callerFtz || d().policy != Policy::Untouched);
        setMxcsr(kDefaultMxcsr | (callerFtz ? kFtz : 0));
        Rig s = Rig::unity();
        s.params.gateThreshold = 1.0f;
        s.params.gateFloorGain = 0.0f;
        s.params.gateCloseCoef = 1e-10f;
        s.state.gateGain = 1e-30f;
        runOne(lib().mono, s, std::vector<float>{0.0f});
        setMxcsr(kDefaultMxcsr);
        if (ftz) {
            EXPECT_EQ(bitsOf(s.state.gateGain), 0u);
        } else {
            EXPECT_GT(s.state.gateGain, 0.0f);
            EXPECT_LT(s.state.gateGain, 1.2e-38f);
        }
    }
}

GATECOMP_FOR_EVERY_DELIVERABLE(FpMode);

}  // namespace
}  // namespace gctest

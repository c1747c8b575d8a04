// What a call of a compiled-in build leaves in the calling thread's ARM
// floating-point registers, for every caller setting: the control register
// exactly as it was; the exception flags raised during the call still raised
// after a FlushBoth build (GENERIC_MULTI_CORE), dropped after a FlushProbedDaz
// build (PENTIUM4), as the x86 builds leave MXCSR. Whether the call flushes
// while it runs is shown by the reference digests' denormal cases.
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "dsp/fp_mode_scope.h"
#include "host/kit/built_in_builds.h"

namespace {

using namespace gatecomp;

constexpr std::uint32_t kInvalidFlag = 1u << 0;  // IOC, in FPSR (aarch64) or FPSCR (armhf)
constexpr std::uint32_t kRoundUp = 1u << 22, kRoundTowardZero = 3u << 22;

// The control bits of the register: on armhf FPSCR also holds the cumulative
// flags and the condition flags of the last comparison (NZCV), which every
// comparison sets.
std::uint32_t controlBits() {
#if defined(__aarch64__)
    return dsp::readFpControl();
#else
    return dsp::readFpControl() & ~(0x9Fu | 0xF0000000u);
#endif
}

std::uint32_t flags() {
#if defined(__aarch64__)
    return dsp::readFpStatus();
#else
    return dsp::readFpControl() & 0x9Fu;  // the cumulative flags of FPSCR
#endif
}
void clearFlags() {
#if defined(__aarch64__)
    dsp::writeFpStatus(0);
#else
    dsp::writeFpControl(dsp::readFpControl() & ~0x9Fu);
#endif
}

struct Caller {
    const char* name;
    std::uint32_t control;
};
const Caller kCallers[] = {
    {"defaults", 0},
    {"flush to zero", dsp::kArmFlushToZero},
    {"default NaN", dsp::kArmDefaultNan},
    {"toward zero", kRoundTowardZero},
    {"all of them, rounding up", dsp::kArmFlushToZero | dsp::kArmDefaultNan | kRoundUp},
};

struct Build {
    const char* target;
    bool flagsKept;
};
const Build kBuilds[] = {{"GENERIC_MULTI_CORE", true}, {"PENTIUM4", false}};

// One call over four frames whose first is infinite: inf - inf in the
// envelope raises the invalid-operation flag.
void call(GateCompProcessFn fn, int channels) {
    float in[2][4] = {{std::numeric_limits<float>::infinity(), 0.5f, 0.25f, 0.f}, {0.f, 0.f, 0.f, 0.f}};
    float out[2][4] = {};
    const ChannelBuffer inputs[2] = {{in[0], 1, SAMPLE_FORMAT_FLOAT32, 0, 0}, {in[1], 1, SAMPLE_FORMAT_FLOAT32, 0, 0}};
    const ChannelBuffer outputs[2] = {{out[0], 1, SAMPLE_FORMAT_FLOAT32, 0, 0}, {out[1], 1, SAMPLE_FORMAT_FLOAT32, 0, 0}};
    const float curve[2] = {1.f, 1.f};
    const float* curvePointer = curve;
    const GateCompParams params{0.5f, 0.5f, 0.f, 1, 0, 0.5f, 0.5f, 0.01f, 0.f, 0.5f, 0.5f, 1.f, 0};
    GateCompState state{};
    std::int32_t framesOut = 0;
    fn(inputs, channels, 4, outputs, channels, &framesOut, &params, &state, &curvePointer);
}

}  // namespace

int main() {
    int passed = 0, failed = 0;
    const std::uint32_t own = dsp::readFpControl();
    for (const Build& b : kBuilds) {
        const std::optional<kit::EntryPoints> e = kit::builtInEntryPoints(*kit::findBuild(3, b.target));
        for (const Caller& c : kCallers) {
            for (int channels : {1, 2}) {
                const GateCompProcessFn fn = channels == 1 ? e->mono : e->stereo;
                dsp::writeFpControl((own & ~(dsp::kArmCallBits | kRoundTowardZero)) | c.control);
                clearFlags();
                const std::uint32_t before = controlBits();
                call(fn, channels);
                const std::uint32_t after = controlBits();
                const bool raised = (flags() & kInvalidFlag) != 0;
                dsp::writeFpControl(own);
                std::string fault;
                if (after != before) fault += " control register changed";
                if (raised != b.flagsKept) fault += b.flagsKept ? " flags dropped" : " flags kept";
                std::printf("%s line3/%s %s caller %s%s\n", fault.empty() ? "ok  " : "FAIL", b.target,
                            channels == 1 ? "mono" : "stereo", c.name, fault.c_str());
                ++(fault.empty() ? passed : failed);
            }
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}

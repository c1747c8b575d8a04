// The reference runs' caller modes on ARM Linux, where the processing runs
// the SSE2 builds' forms: an SSE register value given to ControlScope is set
// as the ARM control register that the builds read in its place
// (dsp/fp_mode_scope_arm.h): FTZ with DAZ as FZ, the rounding control as the
// rounding mode. ARM has no x87 unit, so the x87 precision asked for has no
// effect: the SSE2 builds' results never depend on it.
#include <stdexcept>

#include "dsp/fp_mode_scope.h"
#include "fp_registers.h"

namespace gatecomp::reference {

namespace {

constexpr std::uint32_t kSseRoundingShift = 13;  // RC, bits 13-14: nearest, down, up, toward zero
constexpr std::uint32_t kArmRoundingShift = 22;  // RMode, bits 22-23: nearest, up, down, toward zero
constexpr std::uint32_t kArmRoundingMask = 3u << kArmRoundingShift;
constexpr std::uint32_t kArmRoundingOfSse[4] = {0, 2, 1, 3};
constexpr std::uint32_t kSseRoundingOfArm[4] = {0, 2, 1, 3};

}  // namespace

const kit::CpuFeatures& processorModes() {
    static const kit::CpuFeatures cpu = kit::detectCpu();
    return cpu;
}

std::uint32_t sseControl() {
    const std::uint32_t r = dsp::readFpControl();
    std::uint32_t sse = kDefaultSseControl;
    if (r & dsp::kArmFlushToZero) sse |= kFlushToZero | kDenormalsAreZero;
    sse |= kSseRoundingOfArm[(r & kArmRoundingMask) >> kArmRoundingShift] << kSseRoundingShift;
    return sse;
}

void setSseControl(std::uint32_t sse) {
    const bool ftz = sse & kFlushToZero, daz = sse & kDenormalsAreZero;
    if (ftz != daz) throw std::runtime_error("ARM flushes operands and results together: no FTZ without DAZ");
    std::uint32_t r = dsp::readFpControl() & ~(dsp::kArmCallBits | kArmRoundingMask);
    if (ftz) r |= dsp::kArmFlushToZero;
    r |= kArmRoundingOfSse[(sse >> kSseRoundingShift) & 3] << kArmRoundingShift;
    dsp::writeFpControl(r);
}

ControlScope::ControlScope(int /*x87PrecisionBits*/, std::uint32_t sseValue) : cw_(0), sse_(sseControl()) {
    setSseControl(sseValue);
}

ControlScope::~ControlScope() { setSseControl(sse_); }

}  // namespace gatecomp::reference

// The SSE control/status register's policies on ARM Linux, in the ARM
// floating-point control register (aarch64 FPCR; armhf FPSCR, which also holds
// the exception flags). How each x86 setting maps:
// - FTZ and DAZ together are FZ (bit 24), which flushes tiny operands and
//   tiny results of every scalar operation, double and single alike. ARM
//   cannot flush results without operands, so FlushOnly has no mapping
//   (module/this_build.h refuses it).
// - x86 passes a NaN operand's payload on and has no default-NaN mode: DN
//   (bit 25) is cleared for the call.
// - aarch64 only: the alternate handling of FEAT_AFP (AH, bit 1; FIZ, bit 0)
//   changes both NaN and flushing rules: cleared for the call. Processors
//   without FEAT_AFP read these bits as zero.
// - The rounding mode stays the caller's, as the x86 builds keep the
//   caller's rounding control (callers run at round to nearest).
// On return, FlushBoth gives back the entry values of the bits it changed and
// leaves the exception flags raised; FlushProbedDaz writes back the whole
// saved register and, on aarch64, the saved status register, so that flags
// raised during the call are dropped, as an x86 MXCSR written back drops them.
#pragma once

#include <cstdint>

namespace gatecomp::dsp {

inline constexpr std::uint32_t kArmFlushToZero = 1u << 24;
inline constexpr std::uint32_t kArmDefaultNan = 1u << 25;
#if defined(__aarch64__)
inline constexpr std::uint32_t kArmAlternateHandling = (1u << 1) | (1u << 0);
#else
inline constexpr std::uint32_t kArmAlternateHandling = 0;
#endif
// The bits a call sets or clears.
inline constexpr std::uint32_t kArmCallBits = kArmFlushToZero | kArmDefaultNan | kArmAlternateHandling;

// The "memory" clobber keeps the compiler from moving processing arithmetic
// across a mode change.
#if defined(__aarch64__)
inline std::uint32_t readFpControl() {
    std::uint64_t r;
    asm volatile("mrs %0, fpcr" : "=r"(r) : : "memory");
    return static_cast<std::uint32_t>(r);
}
inline void writeFpControl(std::uint32_t r) {
    asm volatile("msr fpcr, %0" : : "r"(static_cast<std::uint64_t>(r)) : "memory");
}
inline std::uint32_t readFpStatus() {
    std::uint64_t r;
    asm volatile("mrs %0, fpsr" : "=r"(r) : : "memory");
    return static_cast<std::uint32_t>(r);
}
inline void writeFpStatus(std::uint32_t r) {
    asm volatile("msr fpsr, %0" : : "r"(static_cast<std::uint64_t>(r)) : "memory");
}
#else
inline std::uint32_t readFpControl() {
    std::uint32_t r;
    asm volatile("vmrs %0, fpscr" : "=r"(r) : : "memory");
    return r;
}
inline void writeFpControl(std::uint32_t r) { asm volatile("vmsr fpscr, %0" : : "r"(r) : "memory"); }
// The flags live in FPSCR itself.
inline std::uint32_t readFpStatus() { return 0; }
inline void writeFpStatus(std::uint32_t) {}
#endif

// The register's value for the call: flush to zero, the rest of the call bits clear.
constexpr std::uint32_t callControl(std::uint32_t entry) { return (entry & ~kArmCallBits) | kArmFlushToZero; }

template <>
class FpModeScope<FpModePolicy::FlushBoth> {
public:
    explicit FpModeScope(bool /*dazSupported*/ = false) : entry_(readFpControl() & kArmCallBits) {
        writeFpControl(callControl(readFpControl()));
    }
    ~FpModeScope() { writeFpControl((readFpControl() & ~kArmCallBits) | entry_); }
    FpModeScope(const FpModeScope&) = delete;
    FpModeScope& operator=(const FpModeScope&) = delete;

private:
    std::uint32_t entry_;
};

// The probe finds that FZ acts on operands (dsp/daz_probe.h): it always does.
template <>
class FpModeScope<FpModePolicy::FlushProbedDaz> {
public:
    explicit FpModeScope(bool /*dazSupported*/) : control_(readFpControl()), status_(readFpStatus()) {
        writeFpControl(callControl(control_));
    }
    ~FpModeScope() {
        writeFpControl(control_);
        writeFpStatus(status_);
    }
    FpModeScope(const FpModeScope&) = delete;
    FpModeScope& operator=(const FpModeScope&) = delete;

private:
    std::uint32_t control_;
    std::uint32_t status_;
};

}  // namespace gatecomp::dsp

// What a call does with the calling thread's SSE control/status register (R):
// opened as the first step of an entry point, closed on every return by the
// destructor. Only the FTZ and DAZ bits are ever set; everything else in R
// changes only by writing back a value saved on entry. On ARM Linux the same
// policies act on the ARM control register (dsp/fp_mode_scope_arm.h).
#pragma once

#include <cstdint>

#include "module/build_profile.h"

namespace gatecomp::dsp {

inline constexpr std::uint32_t kFtzBit = 0x8000;
inline constexpr std::uint32_t kDazBit = 0x0040;

#if defined(__SSE__)
// The "memory" clobber keeps the compiler from moving processing arithmetic
// across a mode change.
inline std::uint32_t readMxcsr() {
    std::uint32_t r;
    asm volatile("stmxcsr %0" : "=m"(r) : : "memory");
    return r;
}
inline void writeMxcsr(std::uint32_t r) { asm volatile("ldmxcsr %0" : : "m"(r) : "memory"); }
#endif

template <FpModePolicy Policy>
class FpModeScope;

// Untouched: R is neither read nor written.
template <>
class FpModeScope<FpModePolicy::Untouched> {
public:
    explicit FpModeScope(bool /*dazSupported*/ = false) {}
};

#if defined(__SSE__)
// FlushBoth: FTZ and DAZ set unconditionally, each by its own read-modify-write;
// on return only those two bits go back to their entry values, so exception
// flags raised by the processing stay raised.
template <>
class FpModeScope<FpModePolicy::FlushBoth> {
public:
    explicit FpModeScope(bool /*dazSupported*/ = false)
        : ftz_(readMxcsr() & kFtzBit), daz_(readMxcsr() & kDazBit) {
        writeMxcsr(readMxcsr() | kFtzBit);
        writeMxcsr(readMxcsr() | kDazBit);
    }
    ~FpModeScope() {
        writeMxcsr((readMxcsr() & ~kFtzBit) | ftz_);
        writeMxcsr((readMxcsr() & ~kDazBit) | daz_);
    }
    FpModeScope(const FpModeScope&) = delete;
    FpModeScope& operator=(const FpModeScope&) = delete;

private:
    std::uint32_t ftz_;
    std::uint32_t daz_;
};

// FlushProbedDaz and FlushOnly: one write on entry, the whole saved register
// written back on return (exception flags raised during the call are dropped).
template <FpModePolicy Policy>
class SavedMxcsrScope {
public:
    explicit SavedMxcsrScope(bool dazSupported) : saved_(readMxcsr()) {
        std::uint32_t set = kFtzBit;
        if constexpr (Policy == FpModePolicy::FlushProbedDaz) {
            if (dazSupported) set |= kDazBit;
        }
        writeMxcsr(saved_ | set);
    }
    ~SavedMxcsrScope() { writeMxcsr(saved_); }
    SavedMxcsrScope(const SavedMxcsrScope&) = delete;
    SavedMxcsrScope& operator=(const SavedMxcsrScope&) = delete;

private:
    std::uint32_t saved_;
};

template <>
class FpModeScope<FpModePolicy::FlushProbedDaz> : public SavedMxcsrScope<FpModePolicy::FlushProbedDaz> {
public:
    using SavedMxcsrScope::SavedMxcsrScope;
};

template <>
class FpModeScope<FpModePolicy::FlushOnly> : public SavedMxcsrScope<FpModePolicy::FlushOnly> {
public:
    using SavedMxcsrScope::SavedMxcsrScope;
};
#endif

}  // namespace gatecomp::dsp

#if defined(__aarch64__) || defined(__arm__)
#include "dsp/fp_mode_scope_arm.h"
#endif

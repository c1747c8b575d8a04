// Whether this processor supports denormals-are-zero, read from the MXCSR_MASK
// word of an FXSAVE image. Used only by builds that set DAZ after probing.
#pragma once

#include <cstdint>

#include "module/build_profile.h"

namespace gatecomp::dsp {

// Bit 6 of MXCSR_MASK says that DAZ may be set. A processor that leaves the
// mask at zero counts as not supporting it.
constexpr bool dazSupportedByMask(std::uint32_t mxcsrMask) { return (mxcsrMask & 0x40u) != 0; }

// The FXSAVE image goes into a zero-filled 528-byte area of this frame, at its
// first 16-byte-aligned address; MXCSR_MASK is the word at byte 28 of the image.
#if defined(__aarch64__) || defined(__arm__)
// ARM's flush-to-zero acts on operands as well as results: the DAZ half is
// always there.
inline bool probeDazSupportedHere() { return true; }
#else
inline bool probeDazSupportedHere() {
    unsigned char area[512 + 16];
    for (unsigned char& b : area) {
        // Volatile stores keep the compiler from replacing the loop by a call.
        *static_cast<volatile unsigned char*>(&b) = 0;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    unsigned char* image = area + ((16 - (start & 15)) & 15);
    asm volatile("fxsave %0" : "=m"(*reinterpret_cast<unsigned char(*)[512]>(image)) : : "memory");
    const std::uint32_t mask = static_cast<std::uint32_t>(image[28]) | static_cast<std::uint32_t>(image[29]) << 8 |
                               static_cast<std::uint32_t>(image[30]) << 16 | static_cast<std::uint32_t>(image[31]) << 24;
    return dazSupportedByMask(mask);
}
#endif

// A unit's `dazSupported` flag. Only builds that probe have one; `Unit` is a
// type local to the unit, so each unit gets its own flag and the two units
// share no variable.
template <FpModePolicy Policy, class Unit>
struct UnitDazFlag {
    static void probe() {}
    static bool supported() { return false; }
};

template <class Unit>
struct UnitDazFlag<FpModePolicy::FlushProbedDaz, Unit> {
    static inline bool dazSupported = false;
    static void probe() {
        dazSupported = false;
        dazSupported = probeDazSupportedHere();
    }
    static bool supported() { return dazSupported; }
};

}  // namespace gatecomp::dsp

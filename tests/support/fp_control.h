// Direct access to the calling thread's floating-point control state: the x87
// control word and the SSE control/status register.
#pragma once

#include <cstdint>

namespace gctest {

inline std::uint16_t x87ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
inline void setX87ControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

inline constexpr std::uint16_t kX87PrecisionMask = 0x0300;
inline constexpr std::uint16_t kX87Precision53 = 0x0200;
inline constexpr std::uint16_t kX87Precision64 = 0x0300;
inline constexpr std::uint16_t kX87RoundingMask = 0x0C00;

inline std::uint32_t mxcsr() {
    std::uint32_t r;
    asm volatile("stmxcsr %0" : "=m"(r));
    return r;
}
inline void setMxcsr(std::uint32_t r) { asm volatile("ldmxcsr %0" : : "m"(r)); }

inline constexpr std::uint32_t kFtz = 0x8000;
inline constexpr std::uint32_t kDaz = 0x0040;
inline constexpr std::uint32_t kExceptionFlags = 0x003F;
inline constexpr std::uint32_t kInexactFlag = 0x0020;
inline constexpr std::uint32_t kDefaultMxcsr = 0x1F80;

// MXCSR_MASK from this processor's FXSAVE image.
inline std::uint32_t mxcsrMask() {
    alignas(16) unsigned char image[512] = {};
    asm volatile("fxsave %0" : "=m"(image));
    return static_cast<std::uint32_t>(image[28]) | static_cast<std::uint32_t>(image[29]) << 8 |
           static_cast<std::uint32_t>(image[30]) << 16 | static_cast<std::uint32_t>(image[31]) << 24;
}

// Restores both registers when a test ends, whatever it set.
class FpStateGuard {
public:
    FpStateGuard() : cw_(x87ControlWord()), r_(mxcsr()) {}
    ~FpStateGuard() {
        setX87ControlWord(cw_);
        setMxcsr(r_);
    }

private:
    std::uint16_t cw_;
    std::uint32_t r_;
};

}  // namespace gctest

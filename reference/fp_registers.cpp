#include "fp_registers.h"

#include <cpuid.h>

#include <cstring>

namespace gatecomp::reference {

namespace {

constexpr unsigned kCpuidFxsr = 1u << 24;
constexpr unsigned kCpuidSse = 1u << 25;
constexpr unsigned kCpuidSse2 = 1u << 26;
constexpr std::uint16_t kPrecisionMask = 0x0300;
constexpr std::size_t kMxcsrMaskOffset = 28;

// MXCSR_MASK from a zero-filled FXSAVE image: a processor that leaves it at
// zero counts as having no DAZ.
bool mxcsrMaskHasDaz() {
    struct alignas(16) Image {
        unsigned char bytes[512];
    } image{};
    asm volatile("fxsave %0" : "=m"(image));
    std::uint32_t mask;
    std::memcpy(&mask, image.bytes + kMxcsrMaskOffset, sizeof mask);
    return (mask & kDenormalsAreZero) != 0;
}

ProcessorModes detect() {
    ProcessorModes modes;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return modes;
    modes.sse = (edx & kCpuidSse) != 0;
    modes.sse2 = (edx & kCpuidSse2) != 0;
    modes.daz = modes.sse && (edx & kCpuidFxsr) != 0 && mxcsrMaskHasDaz();
    return modes;
}

}  // namespace

const ProcessorModes& processorModes() {
    static const ProcessorModes modes = detect();
    return modes;
}

std::uint16_t x87ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void setX87ControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

int x87Precision() {
    switch (x87ControlWord() & kPrecisionMask) {
        case 0x0000: return 24;
        case 0x0200: return 53;
        case 0x0300: return 64;
        default: return 0;  // reserved setting
    }
}

void setX87Precision(int bits) {
    const std::uint16_t pc = bits == 64 ? 0x0300 : bits == 53 ? 0x0200 : 0x0000;
    setX87ControlWord(static_cast<std::uint16_t>((x87ControlWord() & ~kPrecisionMask) | pc));
}

std::uint32_t sseControl() {
    std::uint32_t r;
    asm volatile("stmxcsr %0" : "=m"(r));
    return r;
}

void setSseControl(std::uint32_t r) { asm volatile("ldmxcsr %0" : : "m"(r)); }

ControlScope::ControlScope(int x87PrecisionBits, std::uint32_t sseValue) : cw_(x87ControlWord()) {
    if (processorModes().sse) {
        sse_ = sseControl();
        setSseControl(sseValue);
    }
    setX87Precision(x87PrecisionBits);
}

ControlScope::~ControlScope() {
    setX87ControlWord(cw_);
    if (processorModes().sse) setSseControl(sse_);
}

}  // namespace gatecomp::reference

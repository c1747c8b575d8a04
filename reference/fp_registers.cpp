/*
 * Reads and writes the calling thread's x87 control word and SSE control register with single
 * inline instructions, and lets a scoped object swap both. The constructor saves each value before
 * writing its own. The destructor puts back whole registers, so rounding or exception bits changed
 * meanwhile are undone as well.
 */
#include "fp_registers.h"

namespace gatecomp::reference {

namespace {

constexpr std::uint16_t kPrecisionMask = 0x0300;

}  // namespace

const kit::CpuFeatures& processorModes() {
    static const kit::CpuFeatures cpu = kit::detectCpu();
    return cpu;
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
    // Widths other than 64 and 53 select single precision. The mask keeps the remaining bits:
    // 0x037F with 53 becomes 0x027F.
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

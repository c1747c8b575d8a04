// The calling thread's floating-point control state, as the reference runs
// set it around each call: the x87 control word (precision control) and, on
// processors that have SSE, the SSE control/status register. Nothing here
// touches the SSE register unless CPUID reports SSE, so a program built on
// this runs on an x87-only processor.
#pragma once

#include <cstdint>

#include "gatecomp/host_kit.h"

namespace gatecomp::reference {

// What this processor offers (the host kit's detection: CPUID, and MXCSR_MASK
// for denormals-are-zero), asked once per process. `sse` tells whether the
// SSE control/status register exists.
const kit::CpuFeatures& processorModes();

std::uint16_t x87ControlWord();
void setX87ControlWord(std::uint16_t cw);
// 53 or 64 for the two precisions the library supports, 24 for single.
int x87Precision();
void setX87Precision(int bits);

// Only where processorModes().sse holds.
std::uint32_t sseControl();
void setSseControl(std::uint32_t r);

inline constexpr std::uint32_t kDefaultSseControl = 0x1F80;  // all exceptions masked, round to nearest
inline constexpr std::uint32_t kFlushToZero = 0x8000;
inline constexpr std::uint32_t kDenormalsAreZero = 0x0040;

// Sets the x87 precision and, where the processor has SSE, the SSE register
// for the life of the object, and gives the thread its own values back.
class ControlScope {
public:
    ControlScope(int x87PrecisionBits, std::uint32_t sseValue);
    ~ControlScope();
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;

private:
    [[maybe_unused]] std::uint16_t cw_;  // x87 only
    std::uint32_t sse_ = 0;
};

}  // namespace gatecomp::reference

// What this processor offers the builds: SSE and SSE2 from CPUID leaf 1, and
// denormals-are-zero from MXCSR_MASK in an FXSAVE image, read the way the
// PENTIUM4 builds' load-time probe reads it (a zero-filled area, so a
// processor that leaves the mask at zero counts as having no DAZ).
#include <cpuid.h>

#include <cstdint>
#include <cstring>

#include "gatecomp/host_kit.h"

namespace gatecomp::kit {

namespace {

constexpr unsigned kCpuidFxsr = 1u << 24;
constexpr unsigned kCpuidSse = 1u << 25;
constexpr unsigned kCpuidSse2 = 1u << 26;
constexpr std::uint32_t kMxcsrDaz = 0x0040;
constexpr std::size_t kMxcsrMaskOffset = 28;

struct alignas(16) FxsaveImage {
    unsigned char bytes[512];
};

bool mxcsrMaskHasDaz() noexcept {
    FxsaveImage image{};
    asm volatile("fxsave %0" : "=m"(image));
    std::uint32_t mask;
    std::memcpy(&mask, image.bytes + kMxcsrMaskOffset, sizeof mask);
    return (mask & kMxcsrDaz) != 0;
}

}  // namespace

CpuFeatures detectCpu() noexcept {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return CpuFeatures{};
    CpuFeatures cpu;
    cpu.sse = (edx & kCpuidSse) != 0;
    cpu.sse2 = (edx & kCpuidSse2) != 0;
    cpu.daz = (edx & kCpuidFxsr) != 0 && cpu.sse && mxcsrMaskHasDaz();
    return cpu;
}

std::string describe(const CpuFeatures& cpu) {
    if (!cpu.sse) return "no SSE";
    std::string text = "SSE";
    if (cpu.sse2) text += ", SSE2";
    text += cpu.daz ? ", DAZ" : ", no DAZ";
    return text;
}

}  // namespace gatecomp::kit

// What an ARM Linux processor offers the builds. The builds compiled in for
// ARM run the SSE2 builds' forms in the ARM floating-point unit, whose
// flush-to-zero acts on operands as well as results (dsp/fp_mode_scope_arm.h):
// everything the SSE2 builds with DAZ need, on every ARM processor that runs
// these programs. So the builds are chosen as on an x86_64 processor.
#include "gatecomp/host_kit.h"

namespace gatecomp::kit {

CpuFeatures detectCpu() noexcept {
    CpuFeatures cpu;
    cpu.sse = true;
    cpu.sse2 = true;
    cpu.daz = true;
    return cpu;
}

std::string describe(const CpuFeatures&) { return "ARM floating point (runs the SSE2 builds, DAZ by flush-to-zero)"; }

}  // namespace gatecomp::kit

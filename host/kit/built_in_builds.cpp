/*
 * Hands out the mono and stereo functions of two builds linked into the program, so nothing has to
 * be loaded at run time. builtInEntryPoints matches a build by release line and target name.
 * builtInBuildForThisProcessor tries pickBuild's choice first and PENTIUM4 second, and both return
 * empty when nothing fits.
 */
#include "host/kit/built_in_builds.h"

extern "C" {
// The target is pasted into the symbol names and C linkage keeps them unmangled, so the argument
// must spell the name exactly as the build was compiled.
#define GATECOMP_DECLARE_BUILD(target)                                                                    \
    void GATECOMP_CALL gatecomp_builtin_##target##_mono(const ChannelBuffer*, int32_t, int32_t,            \
                                                        const ChannelBuffer*, int32_t, int32_t*,           \
                                                        const GateCompParams*, GateCompState*, const float* const*); \
    void GATECOMP_CALL gatecomp_builtin_##target##_stereo(const ChannelBuffer*, int32_t, int32_t,          \
                                                          const ChannelBuffer*, int32_t, int32_t*,         \
                                                          const GateCompParams*, GateCompState*, const float* const*);
GATECOMP_DECLARE_BUILD(GENERIC_MULTI_CORE)
GATECOMP_DECLARE_BUILD(PENTIUM4)
#undef GATECOMP_DECLARE_BUILD
}

namespace gatecomp::kit {

std::optional<EntryPoints> builtInEntryPoints(const BuildInfo& build) noexcept {
    if (build.line != 3) return std::nullopt;
    if (build.target == "GENERIC_MULTI_CORE") {
        // The result keeps the address of the caller's BuildInfo, which must therefore outlive it.
        return EntryPoints{gatecomp_builtin_GENERIC_MULTI_CORE_mono, gatecomp_builtin_GENERIC_MULTI_CORE_stereo, &build};
    }
    if (build.target == "PENTIUM4") {
        return EntryPoints{gatecomp_builtin_PENTIUM4_mono, gatecomp_builtin_PENTIUM4_stereo, &build};
    }
    return std::nullopt;
}

std::optional<EntryPoints> builtInBuildForThisProcessor() noexcept {
    const CpuFeatures cpu = detectCpu();
    const BuildInfo& picked = pickBuild(cpu);
    if (canRun(picked, cpu)) {
        // Empty when the pick is not compiled in; control then falls through to PENTIUM4.
        if (std::optional<EntryPoints> e = builtInEntryPoints(picked)) return e;
    }
    if (const BuildInfo* p4 = findBuild(3, "PENTIUM4"); p4 && canRun(*p4, cpu)) return builtInEntryPoints(*p4);
    return std::nullopt;
}

}  // namespace gatecomp::kit

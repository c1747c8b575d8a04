// 64-bit Windows: a 64-bit process cannot load the 32-bit Windows
// deliverables, so the processing is compiled into the plugin, from the
// deliverables' sources with their flags, as two builds of release line 3
// (windows/CMakeLists.txt): GENERIC_MULTI_CORE and PENTIUM4 under names of
// their own. The build is picked by the rule the Linux plugins use to pick a
// deliverable (kit::pickBuild), so both platforms run the same build, and the
// kit's plugin processor runs it (and the kit's richer chain over its
// arithmetic, where it is the build that chain runs).
#include <exception>

#include "processing_source.h"

extern "C" {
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

namespace gatecomp::plugins {

namespace {

// The compiled-in build for this processor, or none.
std::optional<kit::EntryPoints> builtInBuild() noexcept {
    const kit::CpuFeatures cpu = kit::detectCpu();
    const kit::BuildInfo& build = kit::pickBuild(cpu);
    if (build.line == 3 && build.target == "GENERIC_MULTI_CORE" && kit::canRun(build, cpu)) {
        return kit::EntryPoints{gatecomp_builtin_GENERIC_MULTI_CORE_mono, gatecomp_builtin_GENERIC_MULTI_CORE_stereo,
                                &build};
    }
    if (const kit::BuildInfo* p4 = kit::findBuild(3, "PENTIUM4"); p4 && kit::canRun(*p4, cpu)) {
        return kit::EntryPoints{gatecomp_builtin_PENTIUM4_mono, gatecomp_builtin_PENTIUM4_stereo, p4};
    }
    return std::nullopt;
}

}  // namespace

std::optional<kit::PluginProcessor> makeProcessor(kit::Channels channels) noexcept {
    try {
        if (const std::optional<kit::EntryPoints> build = builtInBuild()) return kit::PluginProcessor(channels, *build);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace gatecomp::plugins

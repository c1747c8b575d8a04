// The fifteen builds, what each needs of the processor, which one suits a
// processor, and where a build's deliverable lies in a platform directory.
#include <cctype>

#include "gatecomp/host_kit.h"
#include "shared_library.h"

namespace gatecomp::kit {

namespace {

using enum Requirement;

constexpr BuildInfo kBuilds[] = {
    // line target               instruction set  needs
    {3, "GENERIC_MULTI_CORE", "SSE2", Sse2Daz},
    {3, "ATHLON", "SSE2", Sse2},
    {3, "ATHLON4", "SSE2", Sse2},
    {3, "PENTIUM4", "SSE2", Sse2},
    {3, "GENERIC", "SSE2", Sse2},
    {2, "PENTIUM4", "SSE2", Sse2},
    {2, "ATHLON4", "x87 + SSE", Sse},
    {2, "GENERIC", "x87", Fpu},
    {2, "ATHLON", "x87", Fpu},
    {2, "GENERIC_MULTI_CORE", "SSE2", Sse2Daz},
    {1, "PENTIUM4", "SSE2", Sse2},
    {1, "GENERIC", "x87", Fpu},
    {1, "K6", "x87", Fpu},
    {1, "ATHLON4", "x87 + SSE", Sse},
    {1, "PENTIUM3", "x87 + SSE", Sse},
};

bool sameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

constexpr std::string_view kModulePrefix = "_ZV_";

// Where the last path separator of `path` is, or npos.
std::size_t lastSeparator(std::string_view path) noexcept {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (platform::isPathSeparator(path[i - 1])) return i - 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::span<const BuildInfo> allBuilds() noexcept { return kBuilds; }

const BuildInfo* findBuild(int line, std::string_view target) noexcept {
    for (const BuildInfo& build : kBuilds) {
        if (build.line == line && sameName(build.target, target)) return &build;
    }
    return nullptr;
}

std::string buildName(const BuildInfo& build) {
    return "line" + std::to_string(build.line) + "/" + std::string(build.target);
}

const char* describe(Requirement requirement) noexcept {
    switch (requirement) {
        case Fpu: return "an FPU";
        case Sse: return "SSE";
        case Sse2: return "SSE2";
        case Sse2Daz: return "SSE2 and DAZ";
    }
    return "";
}

bool canRun(const BuildInfo& build, const CpuFeatures& cpu) noexcept {
    switch (build.requirement) {
        case Fpu: return true;
        case Sse: return cpu.sse;
        case Sse2: return cpu.sse2;
        case Sse2Daz: return cpu.sse2 && cpu.daz;
    }
    return false;
}

const BuildInfo& pickBuild(const CpuFeatures& cpu) noexcept {
    if (cpu.sse2 && cpu.daz) return *findBuild(3, "GENERIC_MULTI_CORE");
    if (cpu.sse2) return *findBuild(3, "PENTIUM4");
    if (cpu.sse) return *findBuild(2, "ATHLON4");
    return *findBuild(2, "GENERIC");
}

std::string_view thisPlatform() noexcept {
#if defined(__x86_64__)
    return "x86_64-linux";
#elif defined(_WIN32) && defined(__i386__)
    return "i686-windows";
#elif defined(__i386__)
    return "i386-linux";
#else
#error "the host kit supports x86 Linux and 32-bit Windows only"
#endif
}

std::string deliverablePath(std::string_view platformDir, const BuildInfo& build) {
    std::string path(platformDir);
    if (!path.empty() && !platform::isPathSeparator(path.back())) path += '/';
    path += "line" + std::to_string(build.line) + "/";
    path += kModulePrefix;
    path += build.target;
    path += platform::kLibrarySuffix;
    return path;
}

const BuildInfo* buildOfPath(std::string_view path) noexcept {
    const std::string_view suffix = platform::kLibrarySuffix;
    const std::size_t slash = lastSeparator(path);
    if (slash == std::string_view::npos) return nullptr;
    const std::string_view file = path.substr(slash + 1);
    if (!file.starts_with(kModulePrefix) || !file.ends_with(suffix)) return nullptr;
    const std::string_view target = file.substr(kModulePrefix.size(), file.size() - kModulePrefix.size() - suffix.size());

    const std::string_view dirs = path.substr(0, slash);
    const std::size_t dirStart = lastSeparator(dirs);
    const std::string_view dir = dirs.substr(dirStart == std::string_view::npos ? 0 : dirStart + 1);
    if (dir.size() != 5 || !dir.starts_with("line") || dir[4] < '1' || dir[4] > '3') return nullptr;
    return findBuild(dir[4] - '0', target);
}

}  // namespace gatecomp::kit

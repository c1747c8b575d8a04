// The builds of the build matrix, what each needs of the processor, which one
// suits a processor, and where a build's deliverable lies in a platform
// directory.
#include <array>
#include <cctype>

#include "gatecomp/host_kit.h"
#include "module/build_profile.h"
#include "shared_library.h"

namespace gatecomp::kit {

namespace {

// What a build needs of the processor follows from its instruction set and
// from what it does with the SSE control/status register: a build that sets
// DAZ without asking needs a processor that has it.
constexpr Requirement requirementOf(const BuildProfile& profile) {
    switch (profile.isa) {
        case InstructionSet::Sse2:
            return profile.fpMode == FpModePolicy::FlushBoth ? Requirement::Sse2Daz : Requirement::Sse2;
        case InstructionSet::X87Sse: return Requirement::Sse;
        case InstructionSet::X87: return Requirement::Fpu;
    }
    // Reached only if `isa` holds none of the listed values; it then answers with the strictest
    // requirement, so an unlisted instruction set is never taken to run on a lesser processor.
    return Requirement::Sse2Daz;
}

constexpr std::string_view instructionsOf(InstructionSet isa) {
    switch (isa) {
        case InstructionSet::Sse2: return "SSE2";
        case InstructionSet::X87Sse: return "x87 + SSE";
        case InstructionSet::X87: return "x87";
    }
    return "";
}

// Turns each row's target into a string, so the names stand in the order of the rows and
// `makeBuilds` can pair them with the profiles by index. The assertion below compares the counts
// only; the order has to agree as well.
#define GATECOMP_TARGET_NAME(line, target, isa, fpMode, guards, stereo, nan) #target,
constexpr std::string_view kTargetNames[] = {GATECOMP_BUILD_ROWS(GATECOMP_TARGET_NAME)};
#undef GATECOMP_TARGET_NAME
static_assert(std::size(kTargetNames) == kBuildProfiles.size());

// Joins profile i with name i at compile time, deriving the instruction text and the requirement
// from the profile, so neither has to be kept in step by hand.
constexpr std::array<BuildInfo, kBuildProfiles.size()> makeBuilds() {
    std::array<BuildInfo, kBuildProfiles.size()> builds{};
    for (std::size_t i = 0; i < builds.size(); ++i) {
        const BuildProfile& p = kBuildProfiles[i];
        builds[i] = BuildInfo{p.releaseLine, kTargetNames[i], instructionsOf(p.isa), requirementOf(p)};
    }
    return builds;
}

// Static storage: the pointers, references and span that the functions below hand out point into
// this table and stay valid while the program runs.
constexpr std::array<BuildInfo, kBuildProfiles.size()> kBuilds = makeBuilds();

// Compares without regard to case. The casts matter because `std::toupper` is undefined for
// negative values, which a plain `char` can hold.
bool sameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Written by `deliverablePath` and stripped by `buildOfPath`, so both must use the same prefix.
constexpr std::string_view kModulePrefix = "_ZV_";

// Where the last path separator of `path` is, or npos.
std::size_t lastSeparator(std::string_view path) noexcept {
    // `i` is one past the character examined, which lets the unsigned count stop at 0 without
    // wrapping; an empty path goes straight to npos.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (platform::isPathSeparator(path[i - 1])) return i - 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::span<const BuildInfo> allBuilds() noexcept { return kBuilds; }

// The line must match exactly, the target in either case; null when the table has no such pair.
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
        case Requirement::Fpu: return "an FPU";
        case Requirement::Sse: return "SSE";
        case Requirement::Sse2: return "SSE2";
        case Requirement::Sse2Daz: return "SSE2 and DAZ";
    }
    return "";
}

bool canRun(const BuildInfo& build, const CpuFeatures& cpu) noexcept {
    switch (build.requirement) {
        // Answered without consulting `cpu`: an FPU is assumed to be there.
        case Requirement::Fpu: return true;
        case Requirement::Sse: return cpu.sse;
        case Requirement::Sse2: return cpu.sse2;
        case Requirement::Sse2Daz: return cpu.sse2 && cpu.daz;
    }
    return false;
}

// The builds pickBuild chooses from are in the table.
static_assert(profileIndex(3, Target::GENERIC_MULTI_CORE) < kBuildProfiles.size() &&
              profileIndex(3, Target::PENTIUM4) < kBuildProfiles.size() &&
              profileIndex(2, Target::ATHLON4) < kBuildProfiles.size() &&
              profileIndex(2, Target::GENERIC) < kBuildProfiles.size());

const BuildInfo& pickBuild(const CpuFeatures& cpu) noexcept {
    if (cpu.sse2 && cpu.daz) return *findBuild(3, "GENERIC_MULTI_CORE");
    if (cpu.sse2) return *findBuild(3, "PENTIUM4");
    if (cpu.sse) return *findBuild(2, "ATHLON4");
    return *findBuild(2, "GENERIC");
}

std::string_view thisPlatform() noexcept {
#if defined(_WIN32) && defined(__x86_64__)
    // The Windows test precedes the plain x86-64 one, which would otherwise match Windows too and
    // name it Linux. The i386 pair below is ordered likewise.
    return "x86_64-windows";  // the 64-bit Windows plugins, which carry their builds compiled in
#elif defined(__x86_64__)
    return "x86_64-linux";
#elif defined(_WIN32) && defined(__i386__)
    return "i686-windows";
#elif defined(__i386__)
    return "i386-linux";
#elif defined(__aarch64__) && defined(__linux__)
    return "aarch64-linux";  // ARM Linux, with its builds compiled in
#elif defined(__arm__) && defined(__linux__)
    return "armhf-linux";
#else
#error "the host kit supports x86 Linux and Windows and ARM Linux only"
#endif
}

std::string deliverablePath(std::string_view platformDir, const BuildInfo& build) {
    std::string path(platformDir);
    // An empty directory gets no separator, so the result stays relative ("line3/...") instead of
    // starting at the root.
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
    // Without a second separator the directory starts at 0, so a relative "line3/..." is
    // recognised too.
    const std::string_view dir = dirs.substr(dirStart == std::string_view::npos ? 0 : dirStart + 1);
    // The length test comes first, which makes `dir[4]` valid to read and turns away names such as
    // "line10".
    if (dir.size() != 5 || !dir.starts_with("line") || dir[4] < '1' || dir[4] > '3') return nullptr;
    return findBuild(dir[4] - '0', target);
}

}  // namespace gatecomp::kit

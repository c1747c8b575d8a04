// Mapping a deliverable with the platform loader and finding its two entry
// points. A deliverable that names a build this processor cannot run is
// refused before it is mapped: its load-time work or its first call could
// fault (FXSAVE, SSE2 instructions, setting DAZ). Where export tables carry
// ordinals, the entry points of a named build must also sit at their
// release line's ordinals, since hosts may import them by ordinal.
#include <utility>

#include "gatecomp/host_kit.h"

namespace gatecomp::kit {

namespace {

void* findEntryPoint(const SharedLibrary& library, const char* name, const BuildInfo* build, unsigned ordinal) {
    void* byName = library.symbol(name);
    if (!byName) throw LoadError(library.path() + " does not export " + name);
    if (build && SharedLibrary::hasOrdinals() && library.ordinal(ordinal) != byName) {
        throw LoadError(library.path() + " does not export " + name + " at ordinal " + std::to_string(ordinal) +
                        " as " + buildName(*build) + " does");
    }
    return byName;
}

}  // namespace

EntryOrdinals entryOrdinals(int line) noexcept {
    // Release line 3 exports the 61 members of the string class first.
    return line == 3 ? EntryOrdinals{62, 63} : EntryOrdinals{1, 2};
}

Deliverable::Deliverable(SharedLibrary library, const BuildInfo* build)
    : library_(std::move(library)), build_(build) {
    const EntryOrdinals ordinals = entryOrdinals(build_ ? build_->line : 0);
    mono_ = reinterpret_cast<GateCompProcessFn>(findEntryPoint(library_, "GuitarGateCompMproc", build_, ordinals.mono));
    stereo_ =
        reinterpret_cast<GateCompProcessFn>(findEntryPoint(library_, "GuitarGateCompSproc", build_, ordinals.stereo));
}

Deliverable::Deliverable(Deliverable&& other) noexcept
    : library_(std::move(other.library_)),
      mono_(std::exchange(other.mono_, nullptr)),
      stereo_(std::exchange(other.stereo_, nullptr)),
      build_(std::exchange(other.build_, nullptr)) {}

Deliverable& Deliverable::operator=(Deliverable&& other) noexcept {
    if (this != &other) {
        library_ = std::move(other.library_);
        mono_ = std::exchange(other.mono_, nullptr);
        stereo_ = std::exchange(other.stereo_, nullptr);
        build_ = std::exchange(other.build_, nullptr);
    }
    return *this;
}

Deliverable Deliverable::load(const std::string& path, const CpuFeatures& cpu) {
    const BuildInfo* build = buildOfPath(path);
    if (build && !canRun(*build, cpu)) {
        throw LoadError(path + " is " + buildName(*build) + ", which needs " + describe(build->requirement) +
                        "; this processor has " + describe(cpu));
    }
    return Deliverable(SharedLibrary::open(path), build);
}

Deliverable Deliverable::loadUnchecked(const std::string& path) {
    return Deliverable(SharedLibrary::open(path), buildOfPath(path));
}

Deliverable Deliverable::load(std::string_view platformDir, const BuildInfo& build, const CpuFeatures& cpu) {
    if (!canRun(build, cpu)) {
        throw LoadError(buildName(build) + " needs " + describe(build.requirement) + "; this processor has " +
                        describe(cpu));
    }
    return load(deliverablePath(platformDir, build), cpu);
}

Deliverable Deliverable::loadSuited(std::string_view platformDir, const CpuFeatures& cpu) {
    return load(platformDir, pickBuild(cpu), cpu);
}

}  // namespace gatecomp::kit

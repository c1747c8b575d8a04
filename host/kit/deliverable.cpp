// Mapping a deliverable with the platform loader and finding its two entry
// points. A deliverable that names a build this processor cannot run is
// refused before it is mapped: its load-time work or its first call could
// fault (FXSAVE, SSE2 instructions, setting DAZ). Where export tables carry
// ordinals, the entry points of a named build must also sit at their
// release line's ordinals, since hosts may import them by ordinal.
#include <utility>

#include "gatecomp/host_kit.h"
#include "shared_library.h"

namespace gatecomp::kit {

namespace {

void* findEntryPoint(void* library, const std::string& path, const char* name, const BuildInfo* build,
                     unsigned ordinal) {
    void* byName = platform::findSymbol(library, name);
    if (!byName) throw LoadError(path + " does not export " + name);
    if (build && platform::kHasOrdinals && platform::findOrdinal(library, ordinal) != byName) {
        throw LoadError(path + " does not export " + name + " at ordinal " + std::to_string(ordinal) + " as " +
                        buildName(*build) + " does");
    }
    return byName;
}

}  // namespace

EntryOrdinals entryOrdinals(int line) noexcept {
    // Release line 3 exports the 61 members of the string class first.
    return line == 3 ? EntryOrdinals{62, 63} : EntryOrdinals{1, 2};
}

Deliverable Deliverable::load(const std::string& path, const CpuFeatures& cpu) {
    Deliverable d;
    d.build_ = buildOfPath(path);
    if (d.build_ && !canRun(*d.build_, cpu)) {
        throw LoadError(path + " is " + buildName(*d.build_) + ", which needs " + describe(d.build_->requirement) +
                        "; this processor has " + describe(cpu));
    }
    std::string error;
    d.handle_ = platform::openLibrary(path, error);
    if (!d.handle_) throw LoadError("cannot load " + path + ": " + error);
    d.path_ = path;
    const EntryOrdinals ordinals = entryOrdinals(d.build_ ? d.build_->line : 0);
    d.mono_ = reinterpret_cast<GateCompProcessFn>(
        findEntryPoint(d.handle_, path, "GuitarGateCompMproc", d.build_, ordinals.mono));
    d.stereo_ = reinterpret_cast<GateCompProcessFn>(
        findEntryPoint(d.handle_, path, "GuitarGateCompSproc", d.build_, ordinals.stereo));
    return d;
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

Deliverable::Deliverable(Deliverable&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      mono_(std::exchange(other.mono_, nullptr)),
      stereo_(std::exchange(other.stereo_, nullptr)),
      path_(std::move(other.path_)),
      build_(std::exchange(other.build_, nullptr)) {}

Deliverable& Deliverable::operator=(Deliverable&& other) noexcept {
    if (this != &other) {
        if (handle_) platform::closeLibrary(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        mono_ = std::exchange(other.mono_, nullptr);
        stereo_ = std::exchange(other.stereo_, nullptr);
        path_ = std::move(other.path_);
        build_ = std::exchange(other.build_, nullptr);
    }
    return *this;
}

Deliverable::~Deliverable() {
    if (handle_) platform::closeLibrary(handle_);
}

}  // namespace gatecomp::kit

// Mapping a deliverable with the platform loader and finding its two entry
// points. A deliverable that names a build this processor cannot run is
// refused before it is mapped: its load-time work or its first call could
// fault (FXSAVE, SSE2 instructions, setting DAZ).
#include <dlfcn.h>

#include <utility>

#include "gatecomp/host_kit.h"

namespace gatecomp::kit {

namespace {

std::string lastLoaderError() {
    const char* error = dlerror();
    return error ? error : "unknown loader error";
}

}  // namespace

Deliverable Deliverable::load(const std::string& path, const CpuFeatures& cpu) {
    // A name without a slash would be searched for on the library path, not
    // taken from the current directory.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    Deliverable d;
    d.build_ = buildOfPath(file);
    if (d.build_ && !canRun(*d.build_, cpu)) {
        throw LoadError(path + " is " + buildName(*d.build_) + ", which needs " + describe(d.build_->requirement) +
                        "; this processor has " + describe(cpu));
    }
    dlerror();
    d.handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!d.handle_) throw LoadError("cannot load " + path + ": " + lastLoaderError());
    d.path_ = path;
    d.mono_ = reinterpret_cast<GateCompProcessFn>(dlsym(d.handle_, "GuitarGateCompMproc"));
    d.stereo_ = reinterpret_cast<GateCompProcessFn>(dlsym(d.handle_, "GuitarGateCompSproc"));
    if (!d.mono_ || !d.stereo_) {
        throw LoadError(path + " does not export " + (d.mono_ ? "GuitarGateCompSproc" : "GuitarGateCompMproc"));
    }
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
        if (handle_) dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        mono_ = std::exchange(other.mono_, nullptr);
        stereo_ = std::exchange(other.stereo_, nullptr);
        path_ = std::move(other.path_);
        build_ = std::exchange(other.build_, nullptr);
    }
    return *this;
}

Deliverable::~Deliverable() {
    if (handle_) dlclose(handle_);
}

}  // namespace gatecomp::kit


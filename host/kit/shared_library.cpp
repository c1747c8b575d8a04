// A shared library mapped with the platform loader (shared_library_posix.cpp,
// shared_library_windows.cpp), owned by one object.
#include <utility>

#include "gatecomp/host_kit.h"
#include "shared_library.h"

namespace gatecomp::kit {

// Owns a loader handle and closes it exactly once: open throws LoadError with the loader's reason
// instead of returning an empty object, and moving empties the source. An object without a handle
// answers lookups with null. Pointers obtained from symbol or ordinal must not be used after their
// library is closed.
SharedLibrary SharedLibrary::open(const std::string& path) {
    std::string error;
    void* handle = platform::openLibrary(path, error);
    if (!handle) throw LoadError("cannot load " + path + ": " + error);
    return SharedLibrary(handle, path);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    // Without this test a self-move would close the library and lose it. Otherwise the library
    // held so far is closed before the new one is taken over.
    if (this != &other) {
        if (handle_) platform::closeLibrary(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    if (handle_) platform::closeLibrary(handle_);
}

void* SharedLibrary::symbol(const char* name) const noexcept {
    return handle_ ? platform::findSymbol(handle_, name) : nullptr;
}

void* SharedLibrary::ordinal(unsigned ordinal) const noexcept {
    return handle_ ? platform::findOrdinal(handle_, ordinal) : nullptr;
}

bool SharedLibrary::hasOrdinals() noexcept { return platform::kHasOrdinals; }

const char* SharedLibrary::suffix() noexcept { return platform::kLibrarySuffix; }

}  // namespace gatecomp::kit

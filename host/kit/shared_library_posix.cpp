// The loader layer on Linux: dlopen, dlsym; ELF has no export ordinals.
#include <dlfcn.h>

#include "shared_library.h"

namespace gatecomp::kit::platform {

const char* const kLibrarySuffix = ".so";
const bool kHasOrdinals = false;

void* openLibrary(const std::string& path, std::string& error) {
    // A name without a slash would be searched for on the library path, not
    // taken from the current directory.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : "unknown loader error";
    }
    return library;
}

void* findSymbol(void* library, const char* name) { return dlsym(library, name); }

void* findOrdinal(void*, unsigned) { return nullptr; }

void closeLibrary(void* library) { dlclose(library); }

bool isPathSeparator(char c) { return c == '/'; }

}  // namespace gatecomp::kit::platform

// The platform loader of shared libraries, as the host kit uses it: dlopen on
// Linux, LoadLibrary on Windows. Everything above this layer is the same on
// every platform.
#pragma once

#include <string>

namespace gatecomp::kit::platform {

// The file name suffix of a deliverable on this platform (".so", ".dll").
extern const char* const kLibrarySuffix;
// Whether this platform's export tables carry ordinals.
extern const bool kHasOrdinals;

// Maps the library at `path`; a relative path is taken from the current
// directory, never searched for. Returns nullptr and sets `error` to the
// loader's reason when the loader refuses the file.
void* openLibrary(const std::string& path, std::string& error);
// An export by name, or nullptr.
void* findSymbol(void* library, const char* name);
// An export by ordinal, or nullptr (always nullptr without ordinals).
void* findOrdinal(void* library, unsigned ordinal);
void closeLibrary(void* library);

// Whether `c` separates the parts of a path on this platform.
bool isPathSeparator(char c);

}  // namespace gatecomp::kit::platform

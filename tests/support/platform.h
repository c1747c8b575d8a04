// What the tests need from the operating system: the platform loader, pages
// without access, and a process id for temporary file names.
#pragma once

#include <cstddef>
#include <string>

namespace gctest {

// The deliverable file suffix of this platform.
#if defined(_WIN32)
inline constexpr const char* kLibrarySuffix = ".dll";
#else
inline constexpr const char* kLibrarySuffix = ".so";
#endif

void* openLibrary(const std::string& path, std::string& error);
void* findSymbol(void* library, const char* name);
// Windows export ordinals; null where the platform has none.
void* findOrdinal(void* library, unsigned ordinal);
void closeLibrary(void* library);

std::size_t pageSize();
// `size` bytes of address space without access; `allowReadWrite` opens a part.
char* reserveNoAccess(std::size_t size);
void allowReadWrite(char* at, std::size_t size);
void release(char* at, std::size_t size);

int processId();

}  // namespace gctest

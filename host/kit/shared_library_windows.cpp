// The loader layer on Windows: LoadLibrary, GetProcAddress by name and by
// ordinal.
#include <windows.h>

#include <vector>

#include "shared_library.h"

namespace gatecomp::kit::platform {

const char* const kLibrarySuffix = ".dll";
const bool kHasOrdinals = true;

namespace {

std::string systemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "";
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message + " (error " + std::to_string(code) + ")";
}

// LoadLibrary searches the DLL search path for a relative name, and wants
// backslashes: hand it the full path.
std::string fullPath(const std::string& path) {
    std::string native = path;
    for (char& c : native) {
        if (c == '/') c = '\\';
    }
    const DWORD size = GetFullPathNameA(native.c_str(), 0, nullptr, nullptr);
    if (size == 0) return native;
    std::vector<char> full(size);
    const DWORD length = GetFullPathNameA(native.c_str(), size, full.data(), nullptr);
    return length > 0 && length < size ? std::string(full.data(), length) : native;
}

}  // namespace

void* openLibrary(const std::string& path, std::string& error) {
    // A file that is no DLL makes Windows ask the user in a dialog box;
    // a host wants the error instead.
    DWORD oldMode = 0;
    const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode) != 0;
    HMODULE library = LoadLibraryA(fullPath(path).c_str());
    const DWORD code = GetLastError();
    if (quiet) SetThreadErrorMode(oldMode, nullptr);
    if (!library) error = systemMessage(code);
    return reinterpret_cast<void*>(library);
}

void* findSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void* findOrdinal(void* library, unsigned ordinal) {
    // An ordinal goes in place of the name, in the low word (MAKEINTRESOURCE).
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(library), reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal))));
}

void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace gatecomp::kit::platform

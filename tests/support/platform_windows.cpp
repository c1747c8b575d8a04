#include <windows.h>

#include <process.h>

#include <stdexcept>

#include "platform.h"

namespace gctest {

void* openLibrary(const std::string& path, std::string& error) {
    HMODULE h = LoadLibraryA(path.c_str());
    if (!h) error = "LoadLibrary error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(h);
}
void* findSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void* findOrdinal(void* library, unsigned ordinal) {
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(library), reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal))));
}
void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::size_t pageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

char* reserveNoAccess(std::size_t size) {
    void* m = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    if (!m) throw std::runtime_error("VirtualAlloc failed");
    return static_cast<char*>(m);
}
void allowReadWrite(char* at, std::size_t size) {
    DWORD old;
    if (!VirtualProtect(at, size, PAGE_READWRITE, &old)) throw std::runtime_error("VirtualProtect failed");
}
void release(char* at, std::size_t) { VirtualFree(at, 0, MEM_RELEASE); }

int processId() { return _getpid(); }

}  // namespace gctest

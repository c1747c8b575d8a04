/*
 * Supplies guarded pages and the process id through Windows calls, throwing when reserving or
 * protecting fails.
 */
#include <windows.h>

#include <process.h>

#include <stdexcept>

#include "platform.h"

namespace gctest {

std::size_t pageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

char* reserveNoAccess(std::size_t size) {
    // Committed at once, because VirtualProtect works only on committed pages.
    void* m = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    if (!m) throw std::runtime_error("VirtualAlloc failed");
    return static_cast<char*>(m);
}
void allowReadWrite(char* at, std::size_t size) {
    DWORD old;
    if (!VirtualProtect(at, size, PAGE_READWRITE, &old)) throw std::runtime_error("VirtualProtect failed");
}
// MEM_RELEASE demands size 0 and the reservation's base address, so the size is ignored.
void release(char* at, std::size_t) { VirtualFree(at, 0, MEM_RELEASE); }

int processId() { return _getpid(); }

}  // namespace gctest

/*
 * Supplies page reservation, access changes and the process id through POSIX calls, with failures
 * to map or protect thrown as exceptions.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

#include "platform.h"

namespace gctest {

std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

char* reserveNoAccess(std::size_t size) {
    // PROT_NONE makes the whole range fault until allowReadWrite opens pages in it.
    void* m = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
    return static_cast<char*>(m);
}
void allowReadWrite(char* at, std::size_t size) {
    if (mprotect(at, size, PROT_READ | PROT_WRITE) != 0) throw std::runtime_error("mprotect failed");
}
void release(char* at, std::size_t size) { munmap(at, size); }

int processId() { return static_cast<int>(getpid()); }

}  // namespace gctest

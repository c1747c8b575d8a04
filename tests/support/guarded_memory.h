// Read/write pages fenced by pages mapped without access: touching anything
// outside the usable range, or anything handed out as `noAccess()`, crashes
// the test program.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace gctest {

class GuardedMemory {
public:
    explicit GuardedMemory(std::size_t usablePages = 1) : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        size_ = (usablePages + 2) * page_;
        void* m = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<char*>(m);
        if (mprotect(base_ + page_, usablePages * page_, PROT_READ | PROT_WRITE) != 0) {
            throw std::runtime_error("mprotect failed");
        }
        std::memset(begin(), 0, usablePages * page_);
    }
    ~GuardedMemory() { munmap(base_, size_); }
    GuardedMemory(const GuardedMemory&) = delete;
    GuardedMemory& operator=(const GuardedMemory&) = delete;

    char* begin() const { return base_ + page_; }
    char* end() const { return base_ + size_ - page_; }
    // An address inside the trailing page, which has no access.
    void* noAccess() const { return end() + 64; }

    // `count` objects of T that end exactly at the trailing no-access page.
    template <class T>
    T* atEnd(std::size_t count) const {
        return reinterpret_cast<T*>(end() - count * sizeof(T));
    }
    // An object of T whose bytes from `offset` on lie in the no-access page.
    template <class T>
    T* straddling(std::size_t offset) const {
        return reinterpret_cast<T*>(end() - offset);
    }

private:
    std::size_t page_;
    std::size_t size_;
    char* base_;
};

}  // namespace gctest

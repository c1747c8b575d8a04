// Read/write pages fenced by pages mapped without access: touching anything
// outside the usable range, or anything handed out as `noAccess()`, crashes
// the test program.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform.h"

namespace gctest {

class GuardedMemory {
public:
    explicit GuardedMemory(std::size_t usablePages = 1) : page_(pageSize()) {
        size_ = (usablePages + 2) * page_;
        base_ = reserveNoAccess(size_);
        allowReadWrite(base_ + page_, usablePages * page_);
        std::memset(begin(), 0, usablePages * page_);
    }
    ~GuardedMemory() { release(base_, size_); }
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

// Host memory for one fuzz case, fenced by pages mapped without access.
//
// A block holds exactly the bytes a case asks for, flush against the fence
// after them (Flush::End) or before them (Flush::Start), so that touching one
// byte past either end of what the host provides crashes. A block can be made
// read-only once filled: a write to something the library must only read
// crashes too. `noAccess()` is an address that no call may touch at all.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gcfuzz {

enum class Flush { End, Start };

class GuardedBlock {
public:
    GuardedBlock(std::size_t bytes, Flush flush, std::uint8_t fill = 0) : bytes_(bytes) {
        const std::size_t page = pageSize();
        const std::size_t usable = bytes == 0 ? page : (bytes + page - 1) / page * page;
        mapped_ = usable + 2 * page;
        void* m = mmap(nullptr, mapped_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        base_ = static_cast<std::uint8_t*>(m);
        if (mprotect(base_ + page, usable, PROT_READ | PROT_WRITE) != 0) std::abort();
        std::memset(base_ + page, fill, usable);
        data_ = flush == Flush::Start ? base_ + page : base_ + page + usable - bytes;
        if (bytes == 0) data_ = base_ + page + usable;  // nothing usable: the fence itself
        usableStart_ = base_ + page;
        usable_ = usable;
    }
    ~GuardedBlock() { munmap(base_, mapped_); }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return bytes_; }
    template <class T>
    T* as() const {
        return reinterpret_cast<T*>(data_);
    }

    void readOnly() const {
        if (mprotect(usableStart_, usable_, PROT_READ) != 0) std::abort();
    }

    static std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

    // An address in a page that stays without access for the whole process.
    static void* noAccess() {
        static void* const page = [] {
            void* m = mmap(nullptr, pageSize(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (m == MAP_FAILED) std::abort();
            return m;
        }();
        return static_cast<std::uint8_t*>(page) + pageSize() / 2;
    }

private:
    std::size_t bytes_;
    std::size_t mapped_ = 0;
    std::size_t usable_ = 0;
    std::uint8_t* base_ = nullptr;
    std::uint8_t* usableStart_ = nullptr;
    std::uint8_t* data_ = nullptr;
};

}  // namespace gcfuzz

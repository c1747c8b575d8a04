// Every replaceable operator new and delete, counted by call_watch and served
// by the C library's allocator directly (so one call counts once).
#include <cstddef>
#include <new>

#include "call_watch.h"

extern "C" {
// The same internal entry points that call_watch.c forwards to. Going through malloc or free
// instead would also raise CALL_MALLOC or CALL_FREE.
void* __libc_malloc(std::size_t size);
void __libc_free(void* p);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Shared by the throwing and nothrow forms, and reports failure as null. The call is noted before
// the attempt, so a failed allocation counts too.
void* allocate(std::size_t size, std::size_t alignment) noexcept {
    call_watch_note(CALL_NEW);
    if (size == 0) size = 1;  // operator new returns a distinct pointer for size 0
    // Where max_align_t is 16-aligned, a request for 16 takes the plain path and one for 64 goes
    // to memalign.
    return alignment <= alignof(std::max_align_t) ? __libc_malloc(size) : __libc_memalign(alignment, size);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    void* p = allocate(size, alignment);
    if (!p) throw std::bad_alloc();
    return p;
}

// Blocks from both paths of allocate end here, since the C library frees either kind the same way.
// Deleting null is counted as well.
void release(void* p) noexcept {
    call_watch_note(CALL_DELETE);
    __libc_free(p);
}

// Equal to the limit tested in allocate, so the forms without an alignment argument take the
// malloc path.
constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t n) { return allocateOrThrow(n, kPlain); }
void* operator new[](std::size_t n) { return allocateOrThrow(n, kPlain); }
// The nothrow forms call allocate directly and hand its null to the caller; an exception could not
// leave a noexcept function.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, kPlain); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, kPlain); }
void* operator new(std::size_t n, std::align_val_t a) { return allocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}

// Size and alignment are ignored in the forms below, because release needs only the pointer.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

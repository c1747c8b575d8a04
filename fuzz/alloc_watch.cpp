/*
 * Counts a thread's heap allocations and releases through AddressSanitizer's hooks, which run for
 * the whole process once installed but count only while a NoAllocation scope has raised the
 * calling thread's flag. Without AddressSanitizer the hooks are left out and the count stays 0.
 */
#include "alloc_watch.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GCFUZZ_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GCFUZZ_HAS_ASAN 1
#endif

#ifdef GCFUZZ_HAS_ASAN
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships the runtime's hooks without their header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif
#endif

namespace gcfuzz {

namespace {

// Per thread: libFuzzer's own threads allocate whenever they like.
thread_local bool watching = false;
thread_local std::size_t seen = 0;

#ifdef GCFUZZ_HAS_ASAN
void onMalloc(const volatile void*, std::size_t) {
    if (watching) ++seen;
}
void onFree(const volatile void* p) {
    // Releasing a null pointer frees nothing, so it does not count.
    if (watching && p) ++seen;
}
#endif

}  // namespace

void installAllocationWatch() {
#ifdef GCFUZZ_HAS_ASAN
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    (void)installed;
#endif
}

bool allocationWatchActive() {
#ifdef GCFUZZ_HAS_ASAN
    return true;
#else
    return false;
#endif
}

NoAllocation::NoAllocation() {
    // Scopes must not nest: a thread has one flag and one counter, so an inner scope would restart
    // the count and its end would stop it.
    seen = 0;
    watching = true;
}

NoAllocation::~NoAllocation() { watching = false; }

std::size_t NoAllocation::count() const { return seen; }

}  // namespace gcfuzz

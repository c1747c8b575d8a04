// Whether a call allocates: with AddressSanitizer, its malloc and free hooks
// count every allocation and release the calling thread makes while a
// NoAllocation scope is open. Without AddressSanitizer (a plain replay build)
// nothing is counted and active() is false.
#pragma once

#include <cstddef>

namespace gcfuzz {

// Installs the hooks (once; later calls do nothing).
void installAllocationWatch();
// Whether allocations are counted in this build.
bool allocationWatchActive();

// Counts the allocations and releases of this thread while it lives.
class NoAllocation {
public:
    NoAllocation();
    ~NoAllocation();
    NoAllocation(const NoAllocation&) = delete;
    NoAllocation& operator=(const NoAllocation&) = delete;
    // Allocations and releases so far in this scope.
    std::size_t count() const;
};

}  // namespace gcfuzz

// Counts the allocations of the whole process while counting is on. The
// benchmark binary defines malloc, calloc, realloc, aligned_alloc, memalign,
// posix_memalign and free itself and exports them, so the filter library, loaded with dlopen, binds
// its calls to these; each counts and hands the request on to the C library's own allocator
// (__libc_malloc and friends), so memory from either side may be freed by the
// other.
#pragma once

#include <cstdint>

namespace bench {

struct AllocationCounts {
    uint64_t allocations = 0;  // malloc, calloc, the aligned ones, and realloc of a null block
    uint64_t reallocations = 0;
    uint64_t frees = 0;  // of a block that is not null
};

// Counting is meant for a single thread. The counts run from the start;
// CurrentAllocations takes them without stopping, so that a stretch inside
// the counted time can be told apart by difference.
void StartCountingAllocations();
AllocationCounts CurrentAllocations();
AllocationCounts StopCountingAllocations();

AllocationCounts operator-(const AllocationCounts& later, const AllocationCounts& earlier);
AllocationCounts operator+(const AllocationCounts& a, const AllocationCounts& b);

}  // namespace bench

/*
 * Stands in for the C library's allocation functions and tallies the calls made while counting is
 * on. Each replacement raises at most one counter and then passes the request to the matching
 * __libc_ function, so one request is counted once. A benchmark starts the count, takes copies
 * along the way, subtracts them to isolate a stretch, and stops at the end.
 */
#include "bench/counting_allocator.h"

#include <cstddef>

extern "C" {
// These are glibc's own entry points. Calling malloc from the replacement would recurse without
// end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace bench {
namespace {

// Plain globals: the allocator runs before any constructor, and counting is
// used from one thread at a time.
bool counting = false;
AllocationCounts counts;

}  // namespace

void StartCountingAllocations() {
    counts = {};
    counting = true;
}

AllocationCounts CurrentAllocations() {
    return counts;
}

AllocationCounts operator-(const AllocationCounts& later, const AllocationCounts& earlier) {
    return {later.allocations - earlier.allocations, later.reallocations - earlier.reallocations,
            later.frees - earlier.frees};
}

AllocationCounts operator+(const AllocationCounts& a, const AllocationCounts& b) {
    return {a.allocations + b.allocations, a.reallocations + b.reallocations, a.frees + b.frees};
}

AllocationCounts StopCountingAllocations() {
    counting = false;
    return counts;
}

}  // namespace bench

extern "C" {

// The counter goes up before the request is made, so a request that fails is counted as well.
void* malloc(size_t size) {
    if (bench::counting) ++bench::counts.allocations;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    if (bench::counting) ++bench::counts.allocations;
    return __libc_calloc(count, size);
}

// A null block makes this an allocation, so a buffer that is first obtained and later grown
// through realloc, then freed, counts as 1 allocation, 1 reallocation and 1 free.
void* realloc(void* block, size_t size) {
    if (bench::counting) {
        if (block == nullptr)
            ++bench::counts.allocations;
        else
            ++bench::counts.reallocations;
    }
    return __libc_realloc(block, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    if (bench::counting) ++bench::counts.allocations;
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
    if (bench::counting) ++bench::counts.allocations;
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    if (bench::counting) ++bench::counts.allocations;
    // A power of two shares no bit with the number below it: 16 & 15 is 0 and passes, while 24 &
    // 23 is 16 and is refused. Errors are returned as values and leave *block untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr && size != 0) return 12;  // ENOMEM
    *block = p;
    return 0;
}

void free(void* block) {
    // Freeing null releases nothing, so leaving it out lets allocations and frees balance.
    if (bench::counting && block != nullptr) ++bench::counts.frees;
    __libc_free(block);
}

}  // extern "C"

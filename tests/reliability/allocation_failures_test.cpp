// Allocation failures, the libexpat way: each of the filter's allocations is
// made to fail in turn over a whole reading. The filter answers with a null
// instance or a null reader and frees what it had already; nothing leaks,
// and nothing is allocated once reading has begun. The filter's objects are
// linked with malloc, calloc, aligned_alloc and free wrapped (-Wl,--wrap),
// so that this program decides which allocation fails.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

#include "host/driver/memory_host_io.h"
#include "manuscript_filter.h"

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
void __real_free(void* block);
void* __wrap_malloc(size_t size);
void* __wrap_calloc(size_t count, size_t size);
void* __wrap_aligned_alloc(size_t alignment, size_t size);
void __wrap_free(void* block);
}

namespace {

// The allocations made while a filter call is in progress. No allocation is
// made here: the wrappers run inside malloc.
struct Allocations {
    bool armed = false;
    int failAt = -1;  // the index of the allocation to fail, counted from 0
    int made = 0;
    bool failed = false;
    static constexpr int kMaxLive = 16;
    void* live[kMaxLive] = {};
    int liveCount = 0;
};
Allocations g;

void* Allocated(void* block) {
    if (block != nullptr && g.liveCount < Allocations::kMaxLive) g.live[g.liveCount++] = block;
    return block;
}

// Whether this allocation is the one to fail.
bool FailsNow() {
    if (!g.armed) return false;
    if (g.made++ != g.failAt) return false;
    g.failed = true;
    return true;
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size) {
    if (FailsNow()) return nullptr;
    void* block = __real_malloc(size);
    return g.armed ? Allocated(block) : block;
}

extern "C" void* __wrap_calloc(size_t count, size_t size) {
    if (FailsNow()) return nullptr;
    void* block = __real_calloc(count, size);
    return g.armed ? Allocated(block) : block;
}

extern "C" void* __wrap_aligned_alloc(size_t alignment, size_t size) {
    if (FailsNow()) return nullptr;
    void* block = __real_aligned_alloc(alignment, size);
    return g.armed ? Allocated(block) : block;
}

extern "C" void __wrap_free(void* block) {
    if (g.armed) {
        for (int i = 0; i < g.liveCount; ++i) {
            if (g.live[i] == block) {
                g.live[i] = g.live[--g.liveCount];
                break;
            }
        }
    }
    __real_free(block);
}

namespace {

// Runs a filter call with allocations watched.
template <typename Call>
void Armed(Call call) {
    g.armed = true;
    call();
    g.armed = false;
}

TEST(AllocationFailures, EachAllocationFailingInTurnLeavesNothingBehind) {
    std::ifstream in(std::string(MSF_SAMPLES_DIR) + "/letter.msc", std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(document.empty());

    int failAt = 0;
    for (;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
        g.failAt = failAt;
        g.made = 0;
        g.failed = false;
        driver::MemoryHostIo io(document);
        FilterInstance* instance = nullptr;
        Armed([&] { instance = VwAllocProc(); });
        if (instance != nullptr) {
            ByteReader* reader = nullptr;
            Armed([&] { VwLocalUp(io.io(), &reader, instance); });
            if (reader != nullptr) {
                const int before = g.made;
                Armed([&] {
                    VwStreamOpen(reader, nullptr, nullptr, nullptr, instance);
                    VwStreamSection(reader, instance);
                    VwStreamRead(reader, instance);  // no routine stops it: the whole document
                });
                EXPECT_EQ(g.made, before) << "allocations while reading";
                HostIo* handedBack = nullptr;
                Armed([&] { VwLocalDown(reader, &handedBack); });
                EXPECT_EQ(handedBack, io.io());
            }
            Armed([&] { VwFreeProc(instance); });
        }
        EXPECT_EQ(g.liveCount, 0) << "blocks not freed";
        if (!g.failed) break;  // every allocation has had its turn
    }
    EXPECT_EQ(failAt, 3) << "the instance, the reader and its buffer";
}

}  // namespace

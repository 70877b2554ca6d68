// Allocations over a document's whole life, counted by the allocator that
// this program puts in place of the C library's (counting_allocator.h): the
// filter is to make three (instance, reader, buffer), free them, and make none
// inside VwStreamRead and VwStreamSeek.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "bench/bench_common.h"
#include "bench/counting_allocator.h"
#include "bench/document_generator.h"
#include "bench/filter_host.h"

namespace bench {
namespace {

constexpr int kMarkRing = 16;
constexpr uint64_t kReadsPerReturn = 16;

struct LifeCounts {
    AllocationCounts life;
    AllocationCounts inReads;
    AllocationCounts inReturns;
    uint64_t reads = 0;
    uint64_t returns = 0;
};

// A life read chunk by chunk, with a return to the mark of eight reads back
// after every sixteenth read.
LifeCounts CountedLife(const Document& doc) {
    MemoryHostIo io(doc.bytes);
    std::array<SaveData, kMarkRing> marks{};
    LifeCounts c;
    StartCountingAllocations();
    {
        Reading reading(io.io(), Breaks::kStop);
        if (reading.ok()) {
            marks[0] = reading.Mark();
            for (uint64_t k = 1;; ++k) {
                AllocationCounts before = CurrentAllocations();
                int16_t result = reading.Read();
                c.inReads = c.inReads + (CurrentAllocations() - before);
                ++c.reads;
                if (reading.documentEnded() || result != 0) break;
                marks[k % kMarkRing] = reading.Mark();
                if (k % kReadsPerReturn == 0) {
                    before = CurrentAllocations();
                    reading.Return(marks[(k - 8) % kMarkRing]);
                    c.inReturns = c.inReturns + (CurrentAllocations() - before);
                    ++c.returns;
                }
            }
        }
    }
    c.life = StopCountingAllocations();
    return c;
}

// Arg: the mix; each a 1 MiB document.
void BM_Allocations(benchmark::State& state) {
    const Mix mix = Mix(state.range(0));
    const Document& doc = CachedDocument(mix, size_t(kMiB));
    LifeCounts c;
    for (auto _ : state) c = CountedLife(doc);
    state.counters["life_allocs"] = double(c.life.allocations);
    state.counters["life_reallocs"] = double(c.life.reallocations);
    state.counters["life_frees"] = double(c.life.frees);
    state.counters["allocs_in_reads"] = double(c.inReads.allocations + c.inReads.reallocations);
    state.counters["allocs_in_returns"] =
        double(c.inReturns.allocations + c.inReturns.reallocations);
    state.counters["reads"] = double(c.reads);
    state.counters["returns"] = double(c.returns);
    state.SetLabel(std::string(MixName(mix)));
    if (c.life.allocations != 3 || c.life.reallocations != 0 || c.life.frees != 3 ||
        c.inReads.allocations + c.inReads.reallocations + c.inReads.frees != 0 ||
        c.inReturns.allocations + c.inReturns.reallocations + c.inReturns.frees != 0)
        state.SkipWithError("the filter allocated other than three blocks outside reading");
}
BENCHMARK(BM_Allocations)
    ->ArgName("mix")
    ->DenseRange(0, 2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench

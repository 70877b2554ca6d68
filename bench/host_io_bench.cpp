// Host I/O calls per MiB in a sequential reading, by buffer size: the reader
// is to make one read, one tell and one getInfo per refill and no seek.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_common.h"
#include "bench/document_generator.h"
#include "bench/filter_host.h"

namespace bench {
namespace {

// Args: mix, buffer size in kB, 64-bit I/O (0 or 1); a 16 MiB document.
void BM_HostIoCalls(benchmark::State& state) {
    const Mix mix = Mix(state.range(0));
    const uint32_t kb = uint32_t(state.range(1));
    const bool offer64 = state.range(2) != 0;
    const Document& doc = CachedDocument(mix, size_t(16 * kMiB));
    SetBufferKb(kb);
    HostIoCounts counts;
    for (auto _ : state) {
        MemoryHostIo io(doc.bytes, offer64 ? driver::IoFlavour::k64 : driver::IoFlavour::k32);
        Reading reading(io.io(), Breaks::kGoOn);
        reading.Read();
        if (!reading.documentEnded()) state.SkipWithError("the document did not end");
        counts = io.counts;
    }
    SetBufferKb(0);
    const double mib = double(doc.bytes.size()) / kMiB;
    const uint64_t bufferBytes = uint64_t(kb) << 10;
    const uint64_t refills = (doc.bytes.size() + bufferBytes - 1) / bufferBytes;
    state.counters["refills/MiB"] = double(refills) / mib;
    state.counters["reads/MiB"] = double(counts.reads) / mib;
    state.counters["tells/MiB"] = double(counts.tells + counts.tells64) / mib;
    state.counters["infos/MiB"] = double(counts.infos) / mib;
    state.counters["seeks"] = double(counts.seeks + counts.seeks64);
    state.SetLabel(std::string(MixName(mix)) + (offer64 ? " io64" : " io32"));
    SetBufferKb(0);
}

void HostIoArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mix", "kB", "io64"});
    for (Mix mix : kAllMixes)
        for (int64_t kb : {1, 2, 4, 16, 64, 256}) b->Args({int64_t(mix), kb, 0});
    b->Args({int64_t(Mix::kTextHeavy), 2, 1});
    b->Args({int64_t(Mix::kTextHeavy), 64, 1});
}
BENCHMARK(BM_HostIoCalls)->Apply(HostIoArgs)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench

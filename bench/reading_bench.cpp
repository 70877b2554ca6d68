// Sequential reading: the filter through its entry table against the floor,
// on the same document, in the same run, turn about.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_common.h"
#include "bench/document_generator.h"
#include "bench/filter_host.h"
#include "bench/floor_loop.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A complete reading: the document's whole life, read in one VwStreamRead.
bool FilterPass(const Document& doc, const driver::FilterEntries* filter = nullptr) {
    MemoryHostIo io(doc.bytes);
    Reading reading(io.io(), Breaks::kGoOn, RoutineSet::kQuiet, filter);
    if (!reading.ok()) return false;
    reading.Read();
    return reading.documentEnded();
}

// Args: mix, size in MiB, buffer size in kB. The iteration time is the
// filter's; the counters give the throughput and the ratio of both floors.
void BM_Reading(benchmark::State& state) {
    const Mix mix = Mix(state.range(0));
    const Document& doc = CachedDocument(mix, size_t(state.range(1) * kMiB));
    SetBufferKb(uint32_t(state.range(2)));
    ReportCounts reports = CountReports(doc.bytes);
    if (reports.characters != doc.characterReports) {
        state.SkipWithError(("the generator counts " + std::to_string(doc.characterReports) +
                             " character reports, the filter made " +
                             std::to_string(reports.characters))
                                .c_str());
        return;
    }
    // The floor makes the filter's own reports at their places.
    bool same = false;
    const Replay& replay = RecordedReplay(doc, &same);
    if (!same || replay.reports != reports.characters + reports.others) {
        state.SkipWithError("the recorded reports differ from the filter's");
        return;
    }
    double filterSeconds = 0;
    double floorSeconds = 0;
    double libraryFloorSeconds = 0;
    int first = 0;  // which pass goes first, in turn
    for (auto _ : state) {
        double seconds[3] = {};
        for (int turn = 0; turn < 3; ++turn) {
            const int pass = (first + turn) % 3;
            bool ok = true;
            auto start = Clock::now();
            if (pass == 0) {
                ok = FilterPass(doc);
            } else {
                MemoryHostIo io(doc.bytes);
                benchmark::DoNotOptimize(pass == 1
                                             ? FloorPass(replay, Quiet(), io.io(), &ok)
                                             : FloorPassFromLibrary(replay, Quiet(), io.io(), &ok));
            }
            seconds[pass] = Seconds(Clock::now() - start);
            if (!ok)
                state.SkipWithError(pass == 0 ? "the document did not end"
                                              : "no reader for the floor");
        }
        first = (first + 1) % 3;
        state.SetIterationTime(seconds[0]);
        filterSeconds += seconds[0];
        floorSeconds += seconds[1];
        libraryFloorSeconds += seconds[2];
    }
    const double bytes = double(doc.bytes.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["ratio"] = filterSeconds / floorSeconds;
    state.counters["filter_MiB/s"] = bytes / kMiB / filterSeconds;
    state.counters["floor_MiB/s"] = bytes / kMiB / floorSeconds;
    // The floor from a shared library, whose calls cross between objects as
    // the filter's do.
    state.counters["ratio_lib"] = filterSeconds / libraryFloorSeconds;
    state.counters["floor_lib_MiB/s"] = bytes / kMiB / libraryFloorSeconds;
    state.counters["reports/KiB"] =
        double(reports.characters + reports.others) / (double(doc.bytes.size()) / 1024);
    state.SetLabel(std::string(MixName(mix)));
    SetBufferKb(0);
}

void ReadingArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mix", "MiB", "kB"});
    for (Mix mix : kAllMixes)
        for (int64_t size : ReadingSizesMiB())
            for (int64_t kb : {2, 64}) b->Args({int64_t(mix), size, kb});
    AddSpread(b);
}

BENCHMARK(BM_Reading)->Apply(ReadingArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

// Two builds of the filter in one process (MSF_BENCH_FILTER and
// MSF_BENCH_FILTER_B), turn about with the library floor: each build's ratio
// to the floor, and the second's time over the first's. Skipped without a
// second build.
void BM_ReadingTwoBuilds(benchmark::State& state) {
    const driver::FilterEntries* other = OtherFilter();
    if (other == nullptr) {
        state.SkipWithError("MSF_BENCH_FILTER_B names no second build");
        return;
    }
    const Mix mix = Mix(state.range(0));
    const Document& doc = CachedDocument(mix, size_t(state.range(1) * kMiB));
    SetBufferKb(uint32_t(state.range(2)));
    bool same = false;
    const Replay& replay = RecordedReplay(doc, &same);
    if (!same) {
        state.SkipWithError("the recorded reports differ from the filter's");
        return;
    }
    double total[3] = {};
    int first = 0;
    for (auto _ : state) {
        double seconds[3] = {};
        for (int turn = 0; turn < 3; ++turn) {
            const int pass = (first + turn) % 3;
            bool ok = true;
            auto start = Clock::now();
            if (pass == 0) {
                ok = FilterPass(doc);
            } else if (pass == 1) {
                ok = FilterPass(doc, other);
            } else {
                MemoryHostIo io(doc.bytes);
                benchmark::DoNotOptimize(FloorPassFromLibrary(replay, Quiet(), io.io(), &ok));
            }
            seconds[pass] = Seconds(Clock::now() - start);
            if (!ok) state.SkipWithError("a pass did not end");
        }
        first = (first + 1) % 3;
        state.SetIterationTime(seconds[1]);
        for (int i = 0; i < 3; ++i) total[i] += seconds[i];
    }
    state.counters["a_ratio_lib"] = total[0] / total[2];
    state.counters["b_ratio_lib"] = total[1] / total[2];
    state.counters["b_to_a"] = total[1] / total[0];
    state.SetLabel(std::string(MixName(mix)));
    SetBufferKb(0);
}
BENCHMARK(BM_ReadingTwoBuilds)->Apply(ReadingArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench

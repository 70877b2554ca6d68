// Returns to saved positions: VwSetData + VwStreamSeek + one VwStreamRead at
// marks taken at 1%, 50% and 99% of a large text-heavy document.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "bench/bench_common.h"
#include "bench/document_generator.h"
#include "bench/filter_host.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPercents[] = {1, 50, 99};

// The document and one reading of it, read chunk by chunk once, with a mark
// kept at the first landmark past each target: the paragraph after each of
// these marks is the same, so the three reads after a return read the same
// bytes and differ only in where they are.
struct ReturnSetup {
    const Document* doc = nullptr;
    std::unique_ptr<MemoryHostIo> io;
    std::unique_ptr<Reading> reading;
    std::map<int, SaveData> marks;
};

ReturnSetup& Setup() {
    static ReturnSetup setup = [] {
        ReturnSetup s;
        s.doc = &CachedDocument(Mix::kTextHeavy, size_t(LargeSizeMiB() * kMiB));
        std::map<uint64_t, int> wanted;  // landmark offset -> percent
        for (int percent : kPercents) {
            uint64_t target = s.doc->bytes.size() * uint64_t(percent) / 100;
            auto it = std::lower_bound(s.doc->landmarks.begin(), s.doc->landmarks.end(), target);
            if (it != s.doc->landmarks.end()) wanted[*it] = percent;
        }
        s.io = std::make_unique<MemoryHostIo>(s.doc->bytes);
        s.reading = std::make_unique<Reading>(s.io->io(), Breaks::kStop);
        for (;;) {
            int16_t result = s.reading->Read();
            if (s.reading->documentEnded() || result != 0) break;
            SaveData mark = s.reading->Mark();
            auto it = wanted.find(uint64_t(MarkOffset(mark)));
            if (it != wanted.end()) s.marks[it->second] = mark;
        }
        return s;
    }();
    return setup;
}

// One return and the read after it.
void ReturnAndRead(ReturnSetup& s, const SaveData& mark, benchmark::State& state) {
    if (s.reading->Return(mark) != 0) state.SkipWithError("VwStreamSeek failed");
    if (s.reading->Read() != 0) state.SkipWithError("VwStreamRead failed");
}

bool HasMarks(ReturnSetup& s, benchmark::State& state) {
    if (s.marks.size() == std::size(kPercents)) return true;
    state.SkipWithError("no landmark at one of the targets");
    return false;
}

// Arg: the mark's place in percent of the document. Between two timed
// returns an untimed one goes to another mark far away, so that every timed
// return leaves the reader's buffer, as a host's return from elsewhere does.
void BM_ReturnToMark(benchmark::State& state) {
    ReturnSetup& s = Setup();
    if (!HasMarks(s, state)) return;
    const int percent = int(state.range(0));
    const SaveData& mark = s.marks.at(percent);
    const SaveData& away = s.marks.at(percent == 1 ? 99 : 1);
    HostIoCounts before = s.io->counts;
    HostIoCounts away_counts;
    for (auto _ : state) {
        HostIoCounts a = s.io->counts;
        ReturnAndRead(s, away, state);
        away_counts.seeks += s.io->counts.seeks - a.seeks;
        away_counts.reads += s.io->counts.reads - a.reads;
        auto start = Clock::now();
        ReturnAndRead(s, mark, state);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double n = double(state.iterations());
    state.counters["offset_MiB"] = double(MarkOffset(mark)) / kMiB;
    state.counters["seeks/return"] =
        double(s.io->counts.seeks - before.seeks - away_counts.seeks) / n;
    state.counters["reads/return"] =
        double(s.io->counts.reads - before.reads - away_counts.reads) / n;
}
BENCHMARK(BM_ReturnToMark)
    ->ArgName("percent")
    ->Arg(1)
    ->Arg(50)
    ->Arg(99)
    ->UseManualTime()
    ->Apply(AddSpread);

// The returns to 1% and to 99% in turn; the ratio of their times.
void BM_ReturnCostRatio(benchmark::State& state) {
    ReturnSetup& s = Setup();
    if (!HasMarks(s, state)) return;
    const SaveData& near = s.marks.at(1);
    const SaveData& far = s.marks.at(99);
    Clock::duration nearTime{}, farTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        ReturnAndRead(s, near, state);
        auto t1 = Clock::now();
        ReturnAndRead(s, far, state);
        auto t2 = Clock::now();
        nearTime += t1 - t0;
        farTime += t2 - t1;
    }
    state.counters["ratio_99_to_1"] = double(farTime.count()) / double(nearTime.count());
    state.counters["document_MiB"] = double(s.doc->bytes.size()) / kMiB;
}
BENCHMARK(BM_ReturnCostRatio)->Apply(AddSpread);

}  // namespace
}  // namespace bench

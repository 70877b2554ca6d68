// Returns to saved positions: VwSetData + VwStreamSeek + one VwStreamRead at
// marks taken at 1%, 50% and 99% of a large text-heavy document.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "bench/bench_common.h"
#include "bench/document_generator.h"
#include "bench/filter_host.h"

namespace bench {
namespace {

constexpr int kPercents[] = {1, 50, 99};

struct Candidate {
    SaveData mark;
    int32_t offset;
    int32_t chunk = 0;  // bytes up to the next mark: what the read after the return reads
};

// The document and one reading of it, with a mark at each target: of the
// chunk boundaries just past the target, the one whose chunk is closest in
// length to the one chosen at 50%, so that the three reads after a return
// read as much.
struct ReturnSetup {
    const Document* doc = nullptr;
    std::unique_ptr<MemoryHostIo> io;
    std::unique_ptr<Reading> reading;
    std::map<int, Candidate> marks;
};

ReturnSetup& Setup() {
    static ReturnSetup setup = [] {
        ReturnSetup s;
        s.doc = &CachedDocument(Mix::kTextHeavy, size_t(LargeSizeMiB() * kMiB));
        const int64_t size = int64_t(s.doc->bytes.size());
        const int64_t window = size / 200;  // candidates within 0.5% past the target
        s.io = std::make_unique<MemoryHostIo>(s.doc->bytes);
        s.reading = std::make_unique<Reading>(s.io->io(), Breaks::kStop);
        std::map<int, std::vector<Candidate>> candidates;
        Candidate* open = nullptr;  // the candidate whose chunk is being read
        while (true) {
            int16_t result = s.reading->Read();
            bool ended = s.reading->documentEnded() || result != 0;
            SaveData mark = s.reading->Mark();
            int32_t offset = MarkOffset(mark);
            if (open != nullptr) {
                open->chunk = offset - open->offset;
                open = nullptr;
            }
            if (ended) break;
            for (int percent : kPercents) {
                int64_t target = size * percent / 100;
                if (offset >= target && offset < target + window) {
                    candidates[percent].push_back({mark, offset});
                    open = &candidates[percent].back();
                }
            }
        }
        auto closest = [](const std::vector<Candidate>& list, int32_t length) {
            const Candidate* best = &list.front();
            for (const Candidate& c : list)
                if (std::abs(c.chunk - length) < std::abs(best->chunk - length)) best = &c;
            return *best;
        };
        const std::vector<Candidate>& middle = candidates[50];
        Candidate reference = closest(middle, middle[middle.size() / 2].chunk);
        for (int percent : kPercents)
            s.marks[percent] = closest(candidates[percent], reference.chunk);
        return s;
    }();
    return setup;
}

// One return and the read after it.
void ReturnAndRead(ReturnSetup& s, const Candidate& c, benchmark::State& state) {
    if (s.reading->Return(c.mark) != 0) state.SkipWithError("VwStreamSeek failed");
    if (s.reading->Read() != 0) state.SkipWithError("VwStreamRead failed");
}

// Arg: the mark's place in percent of the document.
void BM_ReturnToMark(benchmark::State& state) {
    ReturnSetup& s = Setup();
    const Candidate& c = s.marks.at(int(state.range(0)));
    IoCounts before = s.io->counts;
    for (auto _ : state) ReturnAndRead(s, c, state);
    const double n = double(state.iterations());
    state.counters["offset_MiB"] = double(c.offset) / kMiB;
    state.counters["chunk_bytes"] = c.chunk;
    state.counters["seeks/return"] = double(s.io->counts.seeks - before.seeks) / n;
    state.counters["reads/return"] = double(s.io->counts.reads - before.reads) / n;
}
BENCHMARK(BM_ReturnToMark)->ArgName("percent")->Arg(1)->Arg(50)->Arg(99)->Apply(AddSpread);

// The returns to 1% and to 99% in turn; the ratio of their times.
void BM_ReturnCostRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    ReturnSetup& s = Setup();
    const Candidate& near = s.marks.at(1);
    const Candidate& far = s.marks.at(99);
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

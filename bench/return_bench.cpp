// Returns to saved positions: VwSetData + VwStreamSeek + one VwStreamRead at
// marks taken at 1%, 50% and 99% of a large text-heavy document.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/document_generator.h"
#include "bench/filter_host.h"
#include "host/driver/file_host_io.h"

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

namespace bench {
namespace {

// The seek part alone (VwSetData + VwStreamSeek) of returns to the 100 chunk
// marks after 1% and after 99% of the document, in turn, each followed by an
// untimed read of its chunk; grouped by the host reads that the seek made.
// The rebuilt definitions start at the first "B" line of the group in force,
// which can lie in the paragraph before the mark: then the seek reads two
// blocks rather than one. What a return costs follows those reads, not the
// mark's place. Arg: 0 the in-memory host, 1 a file read with pread.
void BM_ReturnSeekPart(benchmark::State& state) {
    const Document& doc = CachedDocument(Mix::kTextHeavy, size_t(LargeSizeMiB() * kMiB));
    MemoryHostIo memory(doc.bytes);
    std::unique_ptr<driver::FileHostIo> file;
    if (state.range(0) == 1) {
        const std::string path = std::string(MSF_BENCH_WORK_DIR) + "/returns.msc";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const bool written = out != nullptr && std::fwrite(doc.bytes.data(), 1, doc.bytes.size(),
                                                           out) == doc.bytes.size();
        if (out != nullptr) std::fclose(out);
        std::string error;
        if (written) file = driver::FileHostIo::Open(path, driver::IoFlavour::k32, error);
        if (!file) {
            state.SkipWithError("cannot write or open the document's file");
            return;
        }
    }
    HostIo* io = file ? reinterpret_cast<HostIo*>(file.get()) : memory.io();
    const HostIoCounts& counts = file ? file->counts : memory.counts;
    Reading reading(io, Breaks::kStop);
    constexpr size_t kMarks = 100;
    std::vector<SaveData> marks[2];  // after 1%, after 99%
    const uint64_t starts[2] = {doc.bytes.size() / 100, doc.bytes.size() * 99 / 100};
    for (;;) {
        const int16_t result = reading.Read();
        if (reading.documentEnded() || result != 0) break;
        const SaveData mark = reading.Mark();
        for (int p = 0; p < 2; ++p)
            if (uint64_t(MarkOffset(mark)) >= starts[p] && marks[p].size() < kMarks)
                marks[p].push_back(mark);
    }
    if (marks[0].size() < kMarks || marks[1].size() < kMarks) {
        state.SkipWithError("too few marks");
        return;
    }
    // [place][reads made by the seek, 0 to 2 or more]
    Clock::duration time[2][3] = {};
    uint64_t returns[2][3] = {};
    for (auto _ : state) {
        for (size_t i = 0; i < kMarks; ++i) {
            for (int p = 0; p < 2; ++p) {
                const uint64_t before = counts.reads;
                const auto start = Clock::now();
                if (reading.Return(marks[p][i]) != 0) state.SkipWithError("VwStreamSeek failed");
                const auto took = Clock::now() - start;
                const uint64_t reads = std::min<uint64_t>(counts.reads - before, 2);
                time[p][reads] += took;
                ++returns[p][reads];
                reading.Read();
            }
        }
    }
    Clock::duration all[2] = {};
    for (int p = 0; p < 2; ++p) {
        const char* name = p == 0 ? "1%" : "99%";
        for (int r = 0; r < 3; ++r) {
            all[p] += time[p][r];
            if (returns[p][r] == 0) continue;
            const std::string key = std::string(name) + "_" + std::to_string(r) + "reads";
            state.counters[key + "_us"] =
                std::chrono::duration<double, std::micro>(time[p][r]).count() /
                double(returns[p][r]);
            state.counters[key + "_share"] =
                double(returns[p][r]) / double(kMarks * state.iterations());
        }
    }
    state.counters["ratio_99_to_1"] = double(all[1].count()) / double(all[0].count());
}
BENCHMARK(BM_ReturnSeekPart)->ArgName("file")->Arg(0)->Arg(1)->Apply(AddSpread);

}  // namespace
}  // namespace bench

// Batches: manuscript-convert turning 1,000, 10,000 and 100,000 small
// generated documents, given as a list, into text and into ODT under -o, with
// a report; documents per second, and the run's peak resident size. A batch
// that stays linear converts as many documents a second at 100,000 as at
// 1,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/document_generator.h"
#include "bench/program_run.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Where the documents go: a memory file system where there is one, so that
// the figures are the program's and not the disk's (every output is synced
// before it takes its name); MSF_BENCH_BATCH_DIR chooses another place.
fs::path BatchFolder(int64_t count) {
    const char* chosen = std::getenv("MSF_BENCH_BATCH_DIR");
    fs::path base = chosen != nullptr && chosen[0] != '\0' ? fs::path(chosen)
                    : fs::is_directory("/dev/shm")         ? fs::path("/dev/shm")
                                                           : fs::path(MSF_BENCH_WORK_DIR);
    return base / ("manuscript-batch-" + std::to_string(count));
}

// count documents of 2 to 6 kB, a thousand to a folder, and the list of
// their paths relative to folder. False when they cannot be written.
bool WriteDocuments(const fs::path& folder, int64_t count) {
    std::error_code error;
    fs::remove_all(folder, error);
    std::vector<const Document*> kinds;
    for (size_t k = 0; k < 16; ++k)
        kinds.push_back(&CachedDocument(Mix::kTextHeavy, 2048 + k * 256));
    fs::create_directories(folder, error);
    std::ofstream list(folder / "list", std::ios::binary);
    for (int64_t i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "docs/%03lld/doc%06lld.msc",
                      static_cast<long long>(i / 1000), static_cast<long long>(i));
        const fs::path path = folder / name;
        if (i % 1000 == 0) fs::create_directories(path.parent_path(), error);
        const Document& doc = *kinds[size_t(i) % kinds.size()];
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) return false;
        const bool written =
            std::fwrite(doc.bytes.data(), 1, doc.bytes.size(), out) == doc.bytes.size();
        if (std::fclose(out) != 0 || !written) return false;
        list << name << '\n';
    }
    list.close();
    return bool(list);
}

size_t Lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return size_t(
        std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// Args: the number of documents; 0 text, 1 ODT.
void BM_Batch(benchmark::State& state) {
    const std::string convert = MSF_CONVERT;
    if (convert.empty()) {
        state.SkipWithError("manuscript-convert is not built");
        return;
    }
    const int64_t count = state.range(0);
    const bool odt = state.range(1) != 0;
    const fs::path folder = BatchFolder(count);
    if (!WriteDocuments(folder, count)) {
        state.SkipWithError("cannot write the documents");
        return;
    }
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        std::error_code error;
        fs::remove_all(folder / "out", error);
        const ProgramRun r =
            RunProgram({convert, "--files-from", "list", "-t", odt ? "odt" : "text", "-o", "out",
                        "--report", "report", "-q"},
                       folder);
        if (!r.ok || Lines(folder / "report") != size_t(count)) {
            state.SkipWithError("manuscript-convert failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        seconds += r.seconds;
        peak = std::max(peak, r.peakMiB);
    }
    std::error_code error;
    fs::remove_all(folder, error);
    // Over the wall-clock time of the runs (a rate counter would take this
    // process's CPU time, which is only the waiting).
    if (seconds > 0)
        state.counters["documents_per_s"] = double(count) * double(state.iterations()) / seconds;
    state.counters["peak_MiB"] = peak;
    state.SetLabel(odt ? "odt" : "text");
}
BENCHMARK(BM_Batch)
    ->ArgNames({"documents", "odt"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Apply(AddSpread);

}  // namespace
}  // namespace bench

// The converter: seconds and peak memory of manuscript-convert turning the
// large text-heavy document into text and into ODT, as a separate process.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/document_generator.h"

// POSIX leaves this declaration to the program. Passing it on gives the converter the same
// environment as the benchmark.
extern char** environ;

namespace bench {
namespace {

namespace fs = std::filesystem;

// The document as a file in the build folder, written once per size.
std::string DocumentFile(int64_t mib) {
    fs::path path = fs::path(MSF_BENCH_WORK_DIR) / ("text-" + std::to_string(mib) + "MiB.msc");
    const Document& doc = CachedDocument(Mix::kTextHeavy, size_t(mib * kMiB));
    std::error_code error;
    // With an error code, file_size returns the largest uintmax_t for a missing file instead of
    // throwing. That never equals the document's size, so a missing file is written, and so is one
    // cut short earlier.
    if (fs::file_size(path, error) != doc.bytes.size()) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) return {};
        bool written = std::fwrite(doc.bytes.data(), 1, doc.bytes.size(), out) == doc.bytes.size();
        // fclose comes first in the condition so that the file is closed even after a failed
        // write. Its result counts too, since buffered bytes may fail only when flushed.
        if (std::fclose(out) != 0 || !written) return {};
    }
    return path;
}

struct RunResult {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs the converter and waits for it; its own peak resident size.
RunResult Convert(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which outlive the call. The null pointer added
    // last ends the list.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    RunResult r;
    // The clock starts before the spawn, so the time includes the converter's start-up and exit.
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return r;
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this one child, whereas getrusage with RUSAGE_CHILDREN would give
    // the largest peak of all children so far.
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMiB = double(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB
    // A converter killed by a signal has no exit status and counts as failed.
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Arg: 0 text, 1 ODT.
void BM_Convert(benchmark::State& state) {
    const std::string convert = MSF_CONVERT;
    if (convert.empty()) {
        state.SkipWithError("manuscript-convert is not built");
        return;
    }
    const int64_t mib = LargeSizeMiB();
    const std::string input = DocumentFile(mib);
    if (input.empty()) {
        state.SkipWithError("cannot write the document");
        return;
    }
    const bool odt = state.range(0) != 0;
    const std::string output =
        (fs::path(MSF_BENCH_WORK_DIR) / (odt ? "converted.odt" : "converted.txt")).string();
    double peak = 0;
    for (auto _ : state) {
        RunResult r =
            Convert({convert, "--to", odt ? "odt" : "text", "--force", "-o", output, input});
        if (!r.ok) {
            state.SkipWithError("manuscript-convert failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        peak = r.peakMiB > peak ? r.peakMiB : peak;
    }
    state.SetBytesProcessed(int64_t(fs::file_size(input)) * int64_t(state.iterations()));
    state.counters["peak_MiB"] = peak;
    state.counters["document_MiB"] = double(mib);
    state.SetLabel(odt ? "odt" : "text");
}
// The work happens in another process, so the time is the one Convert measured, passed on through
// SetIterationTime.
BENCHMARK(BM_Convert)
    ->ArgName("odt")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Apply(AddSpread);

}  // namespace
}  // namespace bench

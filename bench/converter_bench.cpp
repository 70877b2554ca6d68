// The converter: seconds and peak memory of manuscript-convert turning a
// document into each format, as a separate process: the large text-heavy
// document, one of 100,000 running heads and feet read before the body, and
// one of 1,000,000 one-letter paragraphs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/document_generator.h"
#include "bench/program_run.h"


namespace bench {
namespace {

namespace fs = std::filesystem;

// The bytes as a file in the build folder, written when it is not there.
std::string WriteOnce(const std::string& name, const std::string_view bytes) {
    fs::path path = fs::path(MSF_BENCH_WORK_DIR) / name;
    std::error_code error;
    if (fs::file_size(path, error) != bytes.size()) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) return {};
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (std::fclose(out) != 0 || !written) return {};
    }
    return path;
}

// 50,000 running heads and 50,000 running feet in the header part, then
// one paragraph: all of them are held until the body begins.
std::string RunningTexts() {
    const std::string end = std::string(1, '\0') + "\r\n";  // a text's end and its line's
    std::string doc = "*R2\r\n";
    char number[16];
    for (int i = 0; i < 50000; ++i) {
        std::snprintf(number, sizeof number, "%06d", i);
        doc += "PHB\r\nTthe running head of part " + std::string(number) + end;
        doc += "PFB\r\nTthe running foot of part " + std::string(number) + end;
    }
    return doc + "*B\r\nTbody" + end + "*E\r\n";
}

// 1,000,000 paragraphs of one letter.
std::string TinyParagraphs() {
    std::string doc = "*R2\r\n*B\r\n";
    const std::string paragraph = std::string("Tx") + '\0' + "\r\n";
    for (int i = 0; i < 1000000; ++i) doc += paragraph;
    return doc + "*E\r\n";
}

// Arg 1: 0 the text document, 1 the running texts, 2 the tiny paragraphs.
std::string DocumentFile(int64_t which, int64_t mib) {
    switch (which) {
        case 1:
            return WriteOnce("running-texts.msc", RunningTexts());
        case 2:
            return WriteOnce("tiny-paragraphs.msc", TinyParagraphs());
        default: {
            const Document& doc = CachedDocument(Mix::kTextHeavy, size_t(mib * kMiB));
            return WriteOnce("text-" + std::to_string(mib) + "MiB.msc",
                             std::string_view(reinterpret_cast<const char*>(doc.bytes.data()),
                                              doc.bytes.size()));
        }
    }
}

constexpr const char* kFormats[] = {"text", "html", "fodt", "odt"};
constexpr const char* kDocuments[] = {"text document", "running texts", "tiny paragraphs"};

// Args: format (0 text, 1 HTML, 2 flat ODT, 3 ODT), document.
void BM_Convert(benchmark::State& state) {
    const std::string convert = MSF_CONVERT;
    if (convert.empty()) {
        state.SkipWithError("manuscript-convert is not built");
        return;
    }
    const int64_t mib = LargeSizeMiB();
    const std::string input = DocumentFile(state.range(1), mib);
    if (input.empty()) {
        state.SkipWithError("cannot write the document");
        return;
    }
    const std::string format = kFormats[state.range(0)];
    const std::string output = (fs::path(MSF_BENCH_WORK_DIR) / ("converted." + format)).string();
    double peak = 0;
    for (auto _ : state) {
        const ProgramRun r = RunProgram({convert, "--to", format, "--force", "-o", output, input});
        if (!r.ok) {
            state.SkipWithError("manuscript-convert failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        peak = r.peakMiB > peak ? r.peakMiB : peak;
    }
    state.SetBytesProcessed(int64_t(fs::file_size(input)) * int64_t(state.iterations()));
    state.counters["peak_MiB"] = peak;
    state.counters["document_MiB"] = double(fs::file_size(input)) / kMiB;
    state.SetLabel(format + " " + kDocuments[state.range(1)]);
}
BENCHMARK(BM_Convert)
    ->ArgNames({"format", "document"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Apply(AddSpread);

}  // namespace
}  // namespace bench

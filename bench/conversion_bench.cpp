// The converter in this process, against its floors, turn about on the same
// document:
// - text and HTML against reading the document through the filter with the
//   census alone plus decoding each of its bytes through the code-page
//   table into blocks (what no conversion can do without);
// - ODT against flat ODT plus deflating the flat ODT's XML at level 6: the
//   same XML, and the package's compression.
// Each output goes to a sink that counts its bytes and keeps none.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "bench/bench_common.h"
#include "bench/document_generator.h"
#include "host/convert/code_page.h"
#include "host/convert/conversion.h"
#include "host/convert/filter_reader.h"
#include "host/driver/filter_library.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

class CountingSink final : public convert::OutputSink {
  public:
    bool Write(std::string_view bytes) override {
        count += bytes.size();
        return true;
    }
    size_t count = 0;
};

// The filter and the code page, loaded once.
struct Converter {
    std::unique_ptr<driver::FilterLibrary> filter;
    std::optional<convert::CodePage> codePage;
    std::string error;

    static Converter& Get() {
        static Converter converter = [] {
            Converter c;
            c.filter = driver::FilterLibrary::Load(MSF_FILTER, c.error);
            c.codePage = convert::CodePage::Open(convert::kDefaultEncoding, c.error);
            return c;
        }();
        return converter;
    }
    bool ok() const { return filter && codePage; }

    // One conversion of document into sink.
    bool Convert(std::string_view document, convert::OutputFormat format,
                 convert::OutputSink& sink) {
        const driver::FilterEntries& entries = filter->entries();
        const convert::DocumentReader read = [&](const std::filesystem::path&,
                                                 convert::DocumentEvents& events,
                                                 convert::DocumentFacts& facts, std::string& why) {
            return convert::ReadDocumentInMemory(entries, document, true, &events, facts, why);
        };
        convert::DocumentFacts facts;
        convert::OutputSettings settings;
        settings.origin.fileName = "bench.msc";
        std::string why;
        return convert::ConvertDocument(read, "bench.msc", format, *codePage, sink, facts, why,
                                        settings);
    }

    // The text floor: the filter with the census alone, and every byte
    // decoded through the code page into 64 KiB blocks.
    bool Floor(std::string_view document, convert::OutputSink& sink) {
        convert::DocumentFacts facts;
        std::string why;
        if (!convert::ReadDocumentInMemory(filter->entries(), document, true, nullptr, facts, why))
            return false;
        std::string block;
        block.reserve(64 * 1024 + 8);
        for (unsigned char byte : document) {
            block += codePage->Decode(byte);
            if (block.size() >= 64 * 1024) {
                sink.Write(block);
                block.clear();
            }
        }
        sink.Write(block);
        return true;
    }
};

// Deflates xml at level 6, as the package does, into sink.
bool Deflate(const std::string& xml, convert::OutputSink& sink) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::string out(256 * 1024, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(xml.data()));
    stream.avail_in = static_cast<uInt>(xml.size());
    int result;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        result = deflate(&stream, Z_FINISH);
        sink.Write(std::string_view(out.data(), out.size() - stream.avail_out));
    } while (result == Z_OK);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

constexpr convert::OutputFormat kFormats[] = {
    convert::OutputFormat::kText, convert::OutputFormat::kHtml, convert::OutputFormat::kOdt};
constexpr const char* kFormatNames[] = {"text", "html", "odt"};

// Args: format (0 text, 1 HTML, 2 ODT), mix. The iteration time is the
// conversion's; ratio is its time over the floor's, summed over the run.
void BM_ConverterRatio(benchmark::State& state) {
    Converter& converter = Converter::Get();
    if (!converter.ok()) {
        state.SkipWithError(converter.error.c_str());
        return;
    }
    const size_t format = size_t(state.range(0));
    const Mix mix = Mix(state.range(1));
    const Document& doc = CachedDocument(mix, size_t(LargeSizeMiB() * kMiB));
    const std::string_view document(reinterpret_cast<const char*>(doc.bytes.data()),
                                    doc.bytes.size());
    double converted = 0, floor = 0, deflated = 0;
    size_t outputBytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        auto start = Clock::now();
        if (!converter.Convert(document, kFormats[format], sink)) {
            state.SkipWithError("the conversion failed");
            return;
        }
        const double seconds = Seconds(Clock::now() - start);
        outputBytes = sink.count;

        CountingSink floorSink;
        start = Clock::now();
        bool ok;
        if (kFormats[format] == convert::OutputFormat::kOdt) {
            std::string xml;
            convert::StringSink xmlSink(xml);
            ok = converter.Convert(document, convert::OutputFormat::kFodt, xmlSink);
            const auto flat = Clock::now();
            ok = ok && Deflate(xml, floorSink);
            deflated += Seconds(Clock::now() - flat);
        } else {
            ok = converter.Floor(document, floorSink);
        }
        floor += Seconds(Clock::now() - start);
        if (!ok) {
            state.SkipWithError("the floor failed");
            return;
        }
        converted += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = converted / floor;
    state.counters["floor_s"] = floor / double(state.iterations());
    if (deflated > 0) state.counters["deflate_s"] = deflated / double(state.iterations());
    state.counters["output_MiB"] = double(outputBytes) / kMiB;
    state.SetBytesProcessed(int64_t(doc.bytes.size()) * int64_t(state.iterations()));
    state.SetLabel(std::string(kFormatNames[format]) +
                   (mix == Mix::kTextHeavy ? " text" : " attributes"));
}
BENCHMARK(BM_ConverterRatio)
    ->ArgNames({"format", "mix"})
    ->ArgsProduct({{0, 1, 2}, {int64_t(Mix::kTextHeavy), int64_t(Mix::kAttributeHeavy)}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(AddSpread);

}  // namespace
}  // namespace bench

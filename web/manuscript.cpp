// The converter as a JavaScript module: one call that takes a document's
// bytes and gives its output, as manuscript-convert would write it for a file
// of that name. Only the glue between JavaScript and host/convert lives here.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/convert/code_page.h"
#include "host/convert/conversion.h"
#include "host/convert/document_facts.h"
#include "host/convert/document_writer.h"
#include "host/convert/filter_reader.h"
#include "host/convert/names.h"
#include "host/convert/page_settings.h"
#include "host/driver/filter_library.h"
#include "manuscript_filter.h"
#include "web/code_page_tables.h"  // generated at build time from the native iconv

namespace web {
namespace {

using emscripten::val;

// The filter linked in, its entry table from its own VwGetRtns.
const driver::FilterLibrary& Filter() {
    static const std::unique_ptr<driver::FilterLibrary> filter = [] {
        std::string reason;
        std::unique_ptr<driver::FilterLibrary> linked =
            driver::FilterLibrary::Linked(&VwGetRtns, reason);
        if (!linked) std::abort();  // the filter's own table: never incomplete
        return linked;
    }();
    return *filter;
}

std::optional<convert::CodePage> CodePageNamed(const std::string& name) {
    for (const CodePageTable& table : kCodePages)
        if (name == table.name) return convert::CodePage::FromTable(table.name, table.utf8);
    return std::nullopt;
}

std::string CodePageNames() {
    std::string names;
    for (const CodePageTable& table : kCodePages) {
        if (!names.empty()) names += ", ";
        names += table.name;
    }
    return names;
}

// The document's name as a file name: what follows the last folder
// separator, without NUL; "document" when nothing usable is left.
std::string FileName(std::string name) {
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    std::erase(name, '\0');
    if (name.empty() || name == "." || name == "..") name = "document";
    return name;
}

// Reports how far the filter has read, to a JavaScript function: at its
// first read, then at most every kInterval, the furthest offset it was given
// bytes up to, and the document's size.
class ProgressWatcher final : public convert::ReadWatcher {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(100);

    ProgressWatcher(val report, uint64_t size) : report_(std::move(report)), size_(size) {}

  private:
    void Read(uint64_t offset) override {
        if (offset <= furthest_) return;
        furthest_ = std::min(offset, size_);
        const Clock::time_point now = Clock::now();
        if (shownAt_ && now - *shownAt_ < kInterval) return;
        shownAt_ = now;
        report_(double(furthest_), double(size_));
    }

    val report_;
    const uint64_t size_;
    uint64_t furthest_ = 0;
    std::optional<Clock::time_point> shownAt_;
};

// {ok, output, messages}: messages are the lines manuscript-convert prints
// on standard error for the document, without the program's name: the
// document's name in them escaped as the program escapes it.
val Result(bool ok, const std::string& output, const std::vector<std::string>& messages) {
    val result = val::object();
    result.set("ok", ok);
    val bytes = val::global("Uint8Array").new_(output.size());
    bytes.call<void>("set", val(emscripten::typed_memory_view(
                                output.size(), reinterpret_cast<const uint8_t*>(output.data()))));
    result.set("output", bytes);
    val lines = val::array();
    for (const std::string& message : messages) lines.call<void>("push", message);
    result.set("messages", lines);
    return result;
}

std::string StringOption(const val& options, const char* key, const char* fallback) {
    const val value = options[key];
    return value.isString() ? value.as<std::string>() : std::string(fallback);
}

val Convert(const val& input, const val& given) {
    const val options = given.isUndefined() || given.isNull() ? val::object() : given;
    const std::string name = FileName(StringOption(options, "name", "document"));
    const std::string formatName = StringOption(options, "format", "");
    const std::optional<convert::OutputFormat> format = convert::ParseOutputFormat(formatName);
    if (!format)
        return Result(false, {}, {"unknown format '" + formatName + "' (text, html, odt or fodt)"});
    const std::string pageName = StringOption(options, "codePage", convert::kDefaultEncoding);
    const std::optional<convert::CodePage> codePage = CodePageNamed(pageName);
    if (!codePage)
        return Result(false, {},
                      {"unknown code page '" + pageName + "' (known: " + CodePageNames() + ")"});
    // As the program's for a file of that name: the name and the file's
    // time, in whole seconds, in the metadata.
    convert::OutputSettings settings;
    const std::string paperName = StringOption(options, "paper", "letter");
    const std::optional<convert::Paper> paper = convert::ParsePaper(paperName);
    if (!paper) return Result(false, {}, {"unknown paper '" + paperName + "' (letter or a4)"});
    settings.paper = *paper;
    settings.origin.fileName = name;
    const val modified = options["modified"];
    if (modified.isNumber() && std::isfinite(modified.as<double>()))
        settings.origin.modified = int64_t(std::floor(modified.as<double>() / 1000));

    // A Uint8Array, or an ArrayBuffer seen through one.
    const val array = input.instanceof
        (val::global("Uint8Array")) ? input : val::global("Uint8Array").new_(input);
    std::string bytes(array["length"].as<size_t>(), '\0');
    val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<uint8_t*>(bytes.data())))
        .call<void>("set", array);

    std::vector<std::string> messages;
    std::string output;
    std::string error;
    bool ok = false;
    try {
        // The document is read where it lies, as the program reads a file.
        const val progress = options["progress"];
        std::unique_ptr<ProgressWatcher> watcher;
        if (progress.typeOf().as<std::string>() == "function")
            watcher = std::make_unique<ProgressWatcher>(progress, bytes.size());
        const convert::DocumentReader read = [&](const std::filesystem::path&,
                                                 convert::DocumentEvents& events,
                                                 convert::DocumentFacts& facts, std::string& why) {
            return convert::ReadDocumentInMemory(Filter().entries(), bytes, true, &events, facts,
                                                 why, watcher.get());
        };
        convert::DocumentFacts facts;
        ok = convert::ConvertDocument(read, name, *format, *codePage, output, facts, error,
                                      settings);
        if (ok)
            for (const std::string& warning : convert::Warnings(facts))
                messages.push_back(convert::EscapedName(name) + ": warning: " + warning);
    } catch (const std::bad_alloc&) {
        ok = false;
        error = "out of memory";
    } catch (const std::exception& e) {
        ok = false;
        error = std::string("cannot convert: ") + e.what();
    }
    if (!ok) {
        if (error.empty()) error = "cannot convert";
        messages.push_back(convert::EscapedName(name) + ": " + convert::EscapedName(error));
        output.clear();
    }
    return Result(ok, output, messages);
}

// The pages the module knows, for a page's selector.
val CodePages() {
    val names = val::array();
    for (const CodePageTable& table : kCodePages) names.call<void>("push", std::string(table.name));
    return names;
}

}  // namespace

EMSCRIPTEN_BINDINGS(manuscript) {
    emscripten::function("convert", &Convert);
    emscripten::function("codePages", &CodePages);
}

}  // namespace web

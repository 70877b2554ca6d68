// The output formats: a librevenge document interface to write into, and the
// bytes of the output file once the document has ended.
#pragma once

#include <librevenge/librevenge.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/convert/output_sink.h"
#include "host/convert/page_settings.h"

namespace convert {

enum class OutputFormat { kText, kHtml, kOdt, kFodt };

// The output formats, one row each: the one place that names them.
struct OutputFormatRow {
    OutputFormat format;
    std::string_view name;       // as the command line names it
    std::string_view extension;  // with its dot: what an output file is named with
    std::string_view alias;      // another extension that names the format, or empty
};

inline constexpr OutputFormatRow kOutputFormats[] = {
    {OutputFormat::kText, "text", ".txt", ""},
    {OutputFormat::kHtml, "html", ".html", ".htm"},
    {OutputFormat::kOdt, "odt", ".odt", ""},
    {OutputFormat::kFodt, "fodt", ".fodt", ""},
};

// A row's name; none for any other.
std::optional<OutputFormat> ParseOutputFormat(std::string_view name);
// The format that an extension (with its dot, in any case: LETTER.TXT is
// text, the DOS way) names; none for any other.
std::optional<OutputFormat> FormatOfExtension(std::string_view extension);
// The row's extension, with its dot.
std::string_view FileExtension(OutputFormat format);

// A writer puts its output into the sink it is made with: text and HTML as
// the paragraphs come, ODT and flat ODT once the document has ended.
class DocumentWriter {
  public:
    virtual ~DocumentWriter() = default;
    // Where the listener writes the document.
    virtual librevenge::RVNGTextInterface& document() = 0;
    // The same document's direct way in, where it has one.
    virtual DirectText* direct() { return nullptr; }
    // The rest of the output, once endDocument has been called. False, with
    // a one-line reason in error, when it cannot be made or the sink failed.
    virtual bool Finish(std::string& error) = 0;
    // For a writer made without a sink: the whole output.
    bool Finish(std::string& bytes, std::string& error);

  protected:
    // sink: none for a writer made without one.
    explicit DocumentWriter(OutputSink* sink) : sink_(sink != nullptr ? *sink : heldSink_) {}
    OutputSink& sink() { return sink_; }

  private:
    std::string held_;  // the output of a writer made without a sink
    StringSink heldSink_{held_};
    OutputSink& sink_;
};

// settings: the paper and the document's origin, for the formats that
// print or carry metadata. sink must outlive the writer.
std::unique_ptr<DocumentWriter> MakeWriter(OutputFormat format, const OutputSettings& settings,
                                           OutputSink& sink);
// Without a sink: Finish(bytes, error) gives the output.
std::unique_ptr<DocumentWriter> MakeWriter(OutputFormat format,
                                           const OutputSettings& settings = {});

}  // namespace convert

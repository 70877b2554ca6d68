// The output formats: a librevenge document interface to write into, and the
// bytes of the output file once the document has ended.
#pragma once

#include <librevenge/librevenge.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

class DocumentWriter {
  public:
    virtual ~DocumentWriter() = default;
    // Where the listener writes the document.
    virtual librevenge::RVNGTextInterface& document() = 0;
    // The output file, once endDocument has been called. False, with a
    // one-line reason in error, when it cannot be made.
    virtual bool Finish(std::string& bytes, std::string& error) = 0;
};

// settings: the paper and the document's origin, for the formats that
// print or carry metadata.
std::unique_ptr<DocumentWriter> MakeWriter(OutputFormat format,
                                           const OutputSettings& settings = {});

}  // namespace convert

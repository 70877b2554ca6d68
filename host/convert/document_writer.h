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

// "text", "html", "odt" or "fodt".
std::optional<OutputFormat> ParseOutputFormat(std::string_view name);
// With its dot: ".txt", ".html", ".odt", ".fodt".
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

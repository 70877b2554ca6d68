#include "host/convert/document_writer.h"

#include <librevenge-generators/librevenge-generators.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <libodfgen/libodfgen.hxx>
#include <memory>
#include <string>
#include <vector>

#include "host/convert/html_generator.h"
#include "host/convert/odf_page_styles.h"
#include "host/convert/odt_package.h"
#include "host/convert/page_formatter.h"
#include "host/convert/text_generator.h"
#include "host/convert/xml_writer.h"

namespace convert {
namespace {

// The bytes made at the end, into the sink.
bool Put(OutputSink& sink, std::string_view bytes, std::string& error) {
    if (sink.Write(bytes)) return true;
    error = "cannot write the output";
    return false;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

class TextWriter final : public DocumentWriter {
  public:
    explicit TextWriter(OutputSink* sink) : DocumentWriter(sink), generator_(this->sink()) {}
    librevenge::RVNGTextInterface& document() override { return generator_; }
    DirectText* direct() override { return &generator_; }
    bool Finish(std::string& error) override {
        if (generator_.ok()) return true;
        error = "cannot write the output";
        return false;
    }

  private:
    TextGenerator generator_;
};

class HtmlWriter final : public DocumentWriter {
  public:
    HtmlWriter(const OutputSettings& settings, OutputSink* sink)
        : DocumentWriter(sink), generator_(settings) {}
    librevenge::RVNGTextInterface& document() override { return generator_; }
    DirectText* direct() override { return &generator_; }
    bool Finish(std::string& error) override {
        if (generator_.WritePage(sink())) return true;
        error = "cannot write the output";
        return false;
    }

  private:
    HtmlGenerator generator_;
};

// One XML stream of libodfgen's, with the page's styles added on the way.
struct OdfStream {
    OdfStream(OdfStreamType type, const char* path) : type(type), path(path) {}
    OdfStreamType type;
    const char* path;
    XmlWriter writer;
    OdfPageStyles styles{writer};
};

// The ODF package: one XML part per stream that libodfgen writes.
class OdtWriter final : public DocumentWriter {
  public:
    OdtWriter(const OutputSettings& settings, OutputSink* sink)
        : DocumentWriter(sink), formatter_(generator_, settings) {
        for (OdfStream& stream : streams_)
            generator_.addDocumentHandler(&stream.styles, stream.type);
    }
    librevenge::RVNGTextInterface& document() override { return formatter_; }
    bool Finish(std::string& error) override {
        std::vector<PackagePart> parts;
        for (const OdfStream& stream : streams_)
            parts.push_back({stream.path, stream.writer.xml()});
        std::string bytes;
        return BuildOdfPackage(kOdtMimeType, parts, bytes, error) && Put(sink(), bytes, error);
    }

  private:
    OdfStream streams_[4] = {
        {ODF_CONTENT_XML, "content.xml"},
        {ODF_STYLES_XML, "styles.xml"},
        {ODF_META_XML, "meta.xml"},
        {ODF_MANIFEST_XML, "META-INF/manifest.xml"},
    };
    OdtGenerator generator_;
    PageFormatter formatter_;
};

// Flat ODF: the whole document as one XML file.
class FodtWriter final : public DocumentWriter {
  public:
    FodtWriter(const OutputSettings& settings, OutputSink* sink)
        : DocumentWriter(sink), formatter_(generator_, settings) {
        generator_.addDocumentHandler(&stream_.styles, ODF_FLAT_XML);
    }
    librevenge::RVNGTextInterface& document() override { return formatter_; }
    bool Finish(std::string& error) override { return Put(sink(), stream_.writer.xml(), error); }

  private:
    OdfStream stream_{ODF_FLAT_XML, ""};
    OdtGenerator generator_;
    PageFormatter formatter_;
};

}  // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view name) {
    for (const OutputFormatRow& entry : kOutputFormats) {
        if (entry.name == name) return entry.format;
    }
    return std::nullopt;
}

std::optional<OutputFormat> FormatOfExtension(std::string_view extension) {
    for (const OutputFormatRow& entry : kOutputFormats) {
        if (SameIgnoringCase(extension, entry.extension) ||
            (!entry.alias.empty() && SameIgnoringCase(extension, entry.alias)))
            return entry.format;
    }
    return std::nullopt;
}

std::string_view FileExtension(OutputFormat format) {
    for (const OutputFormatRow& entry : kOutputFormats) {
        if (entry.format == format) return entry.extension;
    }
    return {};
}

namespace {

std::unique_ptr<DocumentWriter> MakeWriterInto(OutputFormat format, const OutputSettings& settings,
                                               OutputSink* sink) {
    switch (format) {
        case OutputFormat::kText:
            return std::make_unique<TextWriter>(sink);
        case OutputFormat::kHtml:
            return std::make_unique<HtmlWriter>(settings, sink);
        case OutputFormat::kOdt:
            return std::make_unique<OdtWriter>(settings, sink);
        case OutputFormat::kFodt:
            return std::make_unique<FodtWriter>(settings, sink);
    }
    return nullptr;
}

}  // namespace

bool DocumentWriter::Finish(std::string& bytes, std::string& error) {
    const bool ok = Finish(error);
    bytes = std::move(held_);
    held_.clear();
    return ok;
}

std::unique_ptr<DocumentWriter> MakeWriter(OutputFormat format, const OutputSettings& settings,
                                           OutputSink& sink) {
    return MakeWriterInto(format, settings, &sink);
}

std::unique_ptr<DocumentWriter> MakeWriter(OutputFormat format, const OutputSettings& settings) {
    return MakeWriterInto(format, settings, nullptr);
}

}  // namespace convert

#include "host/convert/document_writer.h"

#include <librevenge-generators/librevenge-generators.h>

#include <iterator>
#include <libodfgen/libodfgen.hxx>

#include "host/convert/html_generator.h"
#include "host/convert/odt_package.h"
#include "host/convert/xml_writer.h"

namespace convert {
namespace {

struct FormatName {
    OutputFormat format;
    std::string_view name;
    std::string_view extension;
};

constexpr FormatName kFormats[] = {
    {OutputFormat::kText, "text", ".txt"},
    {OutputFormat::kHtml, "html", ".html"},
    {OutputFormat::kOdt, "odt", ".odt"},
    {OutputFormat::kFodt, "fodt", ".fodt"},
};

// librevenge's own generators write into a string.
template <typename Generator>
class StringWriter final : public DocumentWriter {
  public:
    StringWriter() : generator_(text_) {}
    librevenge::RVNGTextInterface& document() override { return generator_; }
    bool Finish(std::string& bytes, std::string&) override {
        bytes.assign(text_.cstr(), text_.size());
        return true;
    }

  private:
    librevenge::RVNGString text_;
    Generator generator_;
};

class HtmlWriter final : public DocumentWriter {
  public:
    explicit HtmlWriter(std::string_view title) : generator_(std::string(title)) {}
    librevenge::RVNGTextInterface& document() override { return generator_; }
    bool Finish(std::string& bytes, std::string&) override {
        bytes = generator_.page();
        return true;
    }

  private:
    HtmlGenerator generator_;
};

// The ODF package: one XML part per stream that libodfgen writes.
class OdtWriter final : public DocumentWriter {
  public:
    OdtWriter() {
        for (Stream& stream : streams_) generator_.addDocumentHandler(&stream.writer, stream.type);
    }
    librevenge::RVNGTextInterface& document() override { return generator_; }
    bool Finish(std::string& bytes, std::string& error) override {
        std::vector<PackagePart> parts;
        for (const Stream& stream : streams_) parts.push_back({stream.path, stream.writer.xml()});
        return BuildOdfPackage(kOdtMimeType, parts, bytes, error);
    }

  private:
    struct Stream {
        OdfStreamType type;
        const char* path;
        XmlWriter writer;
    };
    Stream streams_[4] = {
        {ODF_CONTENT_XML, "content.xml", {}},
        {ODF_STYLES_XML, "styles.xml", {}},
        {ODF_META_XML, "meta.xml", {}},
        {ODF_MANIFEST_XML, "META-INF/manifest.xml", {}},
    };
    OdtGenerator generator_;
};

// Flat ODF: the whole document as one XML file.
class FodtWriter final : public DocumentWriter {
  public:
    FodtWriter() { generator_.addDocumentHandler(&writer_, ODF_FLAT_XML); }
    librevenge::RVNGTextInterface& document() override { return generator_; }
    bool Finish(std::string& bytes, std::string&) override {
        bytes = writer_.xml();
        return true;
    }

  private:
    XmlWriter writer_;
    OdtGenerator generator_;
};

}  // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view name) {
    for (const FormatName& entry : kFormats) {
        if (entry.name == name) return entry.format;
    }
    return std::nullopt;
}

std::string_view FileExtension(OutputFormat format) {
    for (const FormatName& entry : kFormats) {
        if (entry.format == format) return entry.extension;
    }
    return {};
}

std::unique_ptr<DocumentWriter> MakeWriter(OutputFormat format, std::string_view title) {
    switch (format) {
        case OutputFormat::kText:
            return std::make_unique<StringWriter<librevenge::RVNGTextTextGenerator>>();
        case OutputFormat::kHtml:
            return std::make_unique<HtmlWriter>(title);
        case OutputFormat::kOdt:
            return std::make_unique<OdtWriter>();
        case OutputFormat::kFodt:
            return std::make_unique<FodtWriter>();
    }
    return nullptr;
}

}  // namespace convert

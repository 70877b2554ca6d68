#include "host/convert/document_writer.h"

#include <librevenge-generators/librevenge-generators.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <libodfgen/libodfgen.hxx>
#include <memory>
#include <string>
#include <vector>

#include "host/convert/html_generator.h"
#include "host/convert/odt_package.h"
#include "host/convert/xml_writer.h"

namespace convert {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// librevenge's plain text, with the running head once at the top and the
// running foot once at the end, each set apart by a blank line: the text
// generator would write them where they are opened. A page span repeats the
// head or foot that it keeps from the one before; each different text is
// shown once.
class RunningTextTextGenerator final : public librevenge::RVNGTextTextGenerator {
  public:
    explicit RunningTextTextGenerator(librevenge::RVNGString& body) : RVNGTextTextGenerator(body) {}

    // Once the document has ended.
    std::string Compose(const librevenge::RVNGString& body) const {
        std::string text;
        for (const std::string& head : heads_) text += head + "\n";
        text.append(body.cstr(), body.size());
        for (const std::string& foot : feet_) text += "\n" + foot;
        return text;
    }

    void openHeader(const librevenge::RVNGPropertyList&) override { OpenPart(heads_); }
    void closeHeader() override { ClosePart(); }
    void openFooter(const librevenge::RVNGPropertyList&) override { OpenPart(feet_); }
    void closeFooter() override { ClosePart(); }

    void openParagraph(const librevenge::RVNGPropertyList& p) override {
        part_ ? part_->openParagraph(p) : RVNGTextTextGenerator::openParagraph(p);
    }
    void closeParagraph() override {
        part_ ? part_->closeParagraph() : RVNGTextTextGenerator::closeParagraph();
    }
    void openSpan(const librevenge::RVNGPropertyList& p) override {
        part_ ? part_->openSpan(p) : RVNGTextTextGenerator::openSpan(p);
    }
    void closeSpan() override { part_ ? part_->closeSpan() : RVNGTextTextGenerator::closeSpan(); }
    void insertText(const librevenge::RVNGString& t) override {
        part_ ? part_->insertText(t) : RVNGTextTextGenerator::insertText(t);
    }
    void insertSpace() override {
        part_ ? part_->insertSpace() : RVNGTextTextGenerator::insertSpace();
    }
    void insertTab() override { part_ ? part_->insertTab() : RVNGTextTextGenerator::insertTab(); }
    void insertLineBreak() override {
        part_ ? part_->insertLineBreak() : RVNGTextTextGenerator::insertLineBreak();
    }

  private:
    void OpenPart(std::vector<std::string>& parts) {
        partText_.clear();
        part_ = std::make_unique<librevenge::RVNGTextTextGenerator>(partText_);
        part_->startDocument(librevenge::RVNGPropertyList());
        parts_ = &parts;
    }
    void ClosePart() {
        if (!part_) return;
        part_->endDocument();  // a text generator writes out at its end
        const std::string text(partText_.cstr(), partText_.size());
        if (!text.empty() && (parts_->empty() || parts_->back() != text)) parts_->push_back(text);
        part_.reset();
    }

    std::vector<std::string> heads_;
    std::vector<std::string> feet_;
    librevenge::RVNGString partText_;
    std::unique_ptr<librevenge::RVNGTextTextGenerator> part_;  // a head or foot being written
    std::vector<std::string>* parts_ = nullptr;
};

class TextWriter final : public DocumentWriter {
  public:
    TextWriter() : generator_(body_) {}
    librevenge::RVNGTextInterface& document() override { return generator_; }
    bool Finish(std::string& bytes, std::string&) override {
        bytes = generator_.Compose(body_);
        return true;
    }

  private:
    librevenge::RVNGString body_;
    RunningTextTextGenerator generator_;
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

std::unique_ptr<DocumentWriter> MakeWriter(OutputFormat format, std::string_view title) {
    switch (format) {
        case OutputFormat::kText:
            return std::make_unique<TextWriter>();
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

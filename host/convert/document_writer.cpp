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
// shown once. A note is "[1]" where it was made, its text after the body
// under a short rule, starting with its number in brackets.
class PlainTextGenerator final : public librevenge::RVNGTextTextGenerator {
  public:
    explicit PlainTextGenerator(librevenge::RVNGString& body) : RVNGTextTextGenerator(body) {}

    // Once the document has ended.
    std::string Compose(const librevenge::RVNGString& body) const {
        std::string text;
        size_t size = body.size() + std::strlen(kNoteRule) + 2;
        for (const auto* parts : {&heads_, &feet_, &notes_}) {
            for (const std::string& part : *parts) size += part.size() + 16;
        }
        text.reserve(size);  // the body is most of it: written once, never moved
        for (const std::string& head : heads_) text += head + "\n";
        text.append(body.cstr(), body.size());
        if (!notes_.empty()) {
            text += "\n" + std::string(kNoteRule) + "\n";
            for (size_t i = 0; i < notes_.size(); ++i) {
                text += "[" + std::to_string(i + 1) + "] " + notes_[i];
                if (notes_[i].empty() || notes_[i].back() != '\n') text += '\n';
            }
        }
        for (const std::string& foot : feet_) text += "\n" + foot;
        return text;
    }

    void openHeader(const librevenge::RVNGPropertyList&) override { OpenPart(Part::kHead); }
    void closeHeader() override { ClosePart(Part::kHead); }
    void openFooter(const librevenge::RVNGPropertyList&) override { OpenPart(Part::kFoot); }
    void closeFooter() override { ClosePart(Part::kFoot); }
    void openFootnote(const librevenge::RVNGPropertyList&) override {
        const size_t number = notes_.size() + 1 + OpenNotes();
        insertText(("[" + std::to_string(number) + "]").c_str());
        OpenPart(Part::kNote);
    }
    void closeFootnote() override { ClosePart(Part::kNote); }
    void openEndnote(const librevenge::RVNGPropertyList& p) override { openFootnote(p); }
    void closeEndnote() override { closeFootnote(); }

    void openParagraph(const librevenge::RVNGPropertyList& p) override {
        part() ? part()->openParagraph(p) : RVNGTextTextGenerator::openParagraph(p);
    }
    void closeParagraph() override {
        part() ? part()->closeParagraph() : RVNGTextTextGenerator::closeParagraph();
    }
    void openSpan(const librevenge::RVNGPropertyList& p) override {
        part() ? part()->openSpan(p) : RVNGTextTextGenerator::openSpan(p);
    }
    void closeSpan() override { part() ? part()->closeSpan() : RVNGTextTextGenerator::closeSpan(); }
    void insertText(const librevenge::RVNGString& t) override {
        part() ? part()->insertText(t) : RVNGTextTextGenerator::insertText(t);
    }
    void insertSpace() override {
        part() ? part()->insertSpace() : RVNGTextTextGenerator::insertSpace();
    }
    void insertTab() override { part() ? part()->insertTab() : RVNGTextTextGenerator::insertTab(); }
    void insertLineBreak() override {
        part() ? part()->insertLineBreak() : RVNGTextTextGenerator::insertLineBreak();
    }

  private:
    static constexpr const char* kNoteRule = "----------";

    // A head, foot or note being written, in a text generator of its own.
    struct Part {
        enum Kind { kHead, kFoot, kNote } kind;
        std::unique_ptr<librevenge::RVNGString> text;
        std::unique_ptr<librevenge::RVNGTextTextGenerator> generator;
    };

    librevenge::RVNGTextTextGenerator* part() const {
        return parts_.empty() ? nullptr : parts_.back().generator.get();
    }
    size_t OpenNotes() const {
        size_t count = 0;
        for (const Part& part : parts_) count += part.kind == Part::kNote;
        return count;
    }
    void OpenPart(Part::Kind kind) {
        auto text = std::make_unique<librevenge::RVNGString>();
        auto generator = std::make_unique<librevenge::RVNGTextTextGenerator>(*text);
        generator->startDocument(librevenge::RVNGPropertyList());
        parts_.push_back({kind, std::move(text), std::move(generator)});
    }
    // Closes the part opened last when it is of that kind.
    void ClosePart(Part::Kind kind) {
        if (parts_.empty() || parts_.back().kind != kind) return;
        Part part = std::move(parts_.back());
        parts_.pop_back();
        part.generator->endDocument();  // a text generator writes out at its end
        const std::string text(part.text->cstr(), part.text->size());
        if (kind == Part::kNote) {
            notes_.push_back(text);
            return;
        }
        std::vector<std::string>& shown = kind == Part::kHead ? heads_ : feet_;
        if (!text.empty() && (shown.empty() || shown.back() != text)) shown.push_back(text);
    }

    std::vector<std::string> heads_;
    std::vector<std::string> feet_;
    std::vector<std::string> notes_;  // each note's text, in the order they end
    std::vector<Part> parts_;         // innermost last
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
    PlainTextGenerator generator_;
};

class HtmlWriter final : public DocumentWriter {
  public:
    explicit HtmlWriter(const OutputSettings& settings) : generator_(settings) {}
    librevenge::RVNGTextInterface& document() override { return generator_; }
    bool Finish(std::string& bytes, std::string&) override {
        bytes = generator_.page();
        return true;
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
    explicit OdtWriter(const OutputSettings& settings) : formatter_(generator_, settings) {
        for (OdfStream& stream : streams_)
            generator_.addDocumentHandler(&stream.styles, stream.type);
    }
    librevenge::RVNGTextInterface& document() override { return formatter_; }
    bool Finish(std::string& bytes, std::string& error) override {
        std::vector<PackagePart> parts;
        for (const OdfStream& stream : streams_)
            parts.push_back({stream.path, stream.writer.xml()});
        return BuildOdfPackage(kOdtMimeType, parts, bytes, error);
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
    explicit FodtWriter(const OutputSettings& settings) : formatter_(generator_, settings) {
        generator_.addDocumentHandler(&stream_.styles, ODF_FLAT_XML);
    }
    librevenge::RVNGTextInterface& document() override { return formatter_; }
    bool Finish(std::string& bytes, std::string&) override {
        bytes = stream_.writer.xml();
        return true;
    }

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

std::unique_ptr<DocumentWriter> MakeWriter(OutputFormat format, const OutputSettings& settings) {
    switch (format) {
        case OutputFormat::kText:
            return std::make_unique<TextWriter>();
        case OutputFormat::kHtml:
            return std::make_unique<HtmlWriter>(settings);
        case OutputFormat::kOdt:
            return std::make_unique<OdtWriter>(settings);
        case OutputFormat::kFodt:
            return std::make_unique<FodtWriter>(settings);
    }
    return nullptr;
}

}  // namespace convert

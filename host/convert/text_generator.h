// The document as plain text, written as it comes: a paragraph ends with a
// line end, a tab and a line break are themselves. The running head goes
// above the text, set apart by a blank line: one read before the text
// begins at the top, one read later where the text has got to. The running
// foot goes once at the end, after a blank line. A page span repeats the
// head or foot that it keeps from the one before; each different text is
// shown once. A note is "[1]" where it was made, its text after the body
// under a short rule, starting with its number in brackets. Only the notes
// and the foot wait for the end.
#pragma once

#include <librevenge/librevenge.h>

#include <string>
#include <vector>

#include "host/convert/output_sink.h"

namespace convert {

class TextGenerator final : public librevenge::RVNGTextInterface, public DirectText {
  public:
    explicit TextGenerator(OutputSink& sink) : out_(sink) {}

    // False when the sink failed.
    bool ok() const { return out_.ok(); }

    void InsertUtf8(std::string_view text) override { Put(text); }
    bool ReadsProperties() const override { return false; }
    void OpenParagraphOf(std::string_view,
                         const librevenge::RVNGPropertyList& properties) override {
        openParagraph(properties);
    }
    void OpenSpanOf(uint64_t, const librevenge::RVNGPropertyList& properties) override {
        openSpan(properties);
    }

    void setDocumentMetaData(const librevenge::RVNGPropertyList&) override {}
    void startDocument(const librevenge::RVNGPropertyList&) override {}
    void endDocument() override;
    void definePageStyle(const librevenge::RVNGPropertyList&) override {}
    void defineEmbeddedFont(const librevenge::RVNGPropertyList&) override {}
    void openPageSpan(const librevenge::RVNGPropertyList&) override {}
    void closePageSpan() override {}
    void openHeader(const librevenge::RVNGPropertyList&) override { OpenPart(Part::kHead); }
    void closeHeader() override { ClosePart(Part::kHead); }
    void openFooter(const librevenge::RVNGPropertyList&) override { OpenPart(Part::kFoot); }
    void closeFooter() override { ClosePart(Part::kFoot); }
    void defineParagraphStyle(const librevenge::RVNGPropertyList&) override {}
    void openParagraph(const librevenge::RVNGPropertyList&) override {}
    void closeParagraph() override { Put("\n"); }
    void defineCharacterStyle(const librevenge::RVNGPropertyList&) override {}
    void openSpan(const librevenge::RVNGPropertyList&) override {}
    void closeSpan() override {}
    void openLink(const librevenge::RVNGPropertyList&) override {}
    void closeLink() override {}
    void defineSectionStyle(const librevenge::RVNGPropertyList&) override {}
    void openSection(const librevenge::RVNGPropertyList&) override {}
    void closeSection() override {}
    void insertTab() override { Put("\t"); }
    void insertSpace() override { Put(" "); }
    void insertText(const librevenge::RVNGString& text) override {
        Put(std::string_view(text.cstr(), text.size()));
    }
    void insertLineBreak() override { Put("\n"); }
    void insertField(const librevenge::RVNGPropertyList&) override {}
    void openOrderedListLevel(const librevenge::RVNGPropertyList&) override {}
    void openUnorderedListLevel(const librevenge::RVNGPropertyList&) override {}
    void closeOrderedListLevel() override {}
    void closeUnorderedListLevel() override {}
    void openListElement(const librevenge::RVNGPropertyList&) override {}
    void closeListElement() override {}
    void openFootnote(const librevenge::RVNGPropertyList&) override;
    void closeFootnote() override { ClosePart(Part::kNote); }
    void openEndnote(const librevenge::RVNGPropertyList& p) override { openFootnote(p); }
    void closeEndnote() override { closeFootnote(); }
    void openComment(const librevenge::RVNGPropertyList&) override {}
    void closeComment() override {}
    void openTextBox(const librevenge::RVNGPropertyList&) override {}
    void closeTextBox() override {}
    void openTable(const librevenge::RVNGPropertyList&) override {}
    void openTableRow(const librevenge::RVNGPropertyList&) override {}
    void closeTableRow() override {}
    void openTableCell(const librevenge::RVNGPropertyList&) override {}
    void closeTableCell() override {}
    void insertCoveredTableCell(const librevenge::RVNGPropertyList&) override {}
    void closeTable() override {}
    void openFrame(const librevenge::RVNGPropertyList&) override {}
    void closeFrame() override {}
    void insertBinaryObject(const librevenge::RVNGPropertyList&) override {}
    void insertEquation(const librevenge::RVNGPropertyList&) override {}
    void openGroup(const librevenge::RVNGPropertyList&) override {}
    void closeGroup() override {}
    void defineGraphicStyle(const librevenge::RVNGPropertyList&) override {}
    void drawRectangle(const librevenge::RVNGPropertyList&) override {}
    void drawEllipse(const librevenge::RVNGPropertyList&) override {}
    void drawPolygon(const librevenge::RVNGPropertyList&) override {}
    void drawPolyline(const librevenge::RVNGPropertyList&) override {}
    void drawPath(const librevenge::RVNGPropertyList&) override {}
    void drawConnector(const librevenge::RVNGPropertyList&) override {}

  private:
    // A head, foot or note being written, held until it ends.
    struct Part {
        enum Kind { kHead, kFoot, kNote } kind;
        std::string text;
    };

    void Put(std::string_view text) {
        parts_.empty() ? out_.Write(text) : void(parts_.back().text += text);
    }
    void OpenPart(Part::Kind kind) { parts_.push_back({kind, {}}); }
    // Closes the part opened last when it is of that kind.
    void ClosePart(Part::Kind kind);

    BlockWriter out_;
    std::string lastHead_;  // the head shown last, written out already
    bool anyHead_ = false;
    std::vector<std::string> feet_;   // each different foot, in order
    std::vector<std::string> notes_;  // each note's text, in the order they end
    std::vector<Part> parts_;         // innermost last
};

}  // namespace convert

// The printed page for the ODF writers: a librevenge document in front of
// libodfgen that gives the page span its paper, the document its metadata,
// and the spans their face and size where they differ from the body's serif
// at its size, the default style's. A paragraph is held until it closes,
// notes and all, so that its face can follow its whole text: the fixed-pitch
// face for one laid out for a fixed-pitch screen (fixed_pitch.h); a note's
// text at note size.
#pragma once

#include <librevenge/librevenge.h>

#include <vector>

#include "host/convert/fixed_pitch.h"
#include "host/convert/page_settings.h"

namespace convert {

class PageFormatter final : public librevenge::RVNGTextInterface {
  public:
    // target must outlive the formatter.
    PageFormatter(librevenge::RVNGTextInterface& target, OutputSettings settings);

    void setDocumentMetaData(const librevenge::RVNGPropertyList& properties) override;
    void startDocument(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.startDocument(p);
    }
    void endDocument() override {
        Flush();
        target_.endDocument();
    }
    void definePageStyle(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.definePageStyle(p);
    }
    void defineEmbeddedFont(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.defineEmbeddedFont(p);
    }
    void openPageSpan(const librevenge::RVNGPropertyList& properties) override;
    void closePageSpan() override {
        Flush();
        target_.closePageSpan();
    }
    void openHeader(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openHeader(p);
    }
    void closeHeader() override {
        Flush();
        target_.closeHeader();
    }
    void openFooter(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openFooter(p);
    }
    void closeFooter() override {
        Flush();
        target_.closeFooter();
    }
    void defineParagraphStyle(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.defineParagraphStyle(p);
    }
    void openParagraph(const librevenge::RVNGPropertyList& p) override {
        Hold(Op::kOpenParagraph, &p);
    }
    void closeParagraph() override { Hold(Op::kCloseParagraph); }
    void defineCharacterStyle(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.defineCharacterStyle(p);
    }
    void openSpan(const librevenge::RVNGPropertyList& p) override { Hold(Op::kOpenSpan, &p); }
    void closeSpan() override { Hold(Op::kCloseSpan); }
    void openLink(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openLink(p);
    }
    void closeLink() override {
        Flush();
        target_.closeLink();
    }
    void defineSectionStyle(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.defineSectionStyle(p);
    }
    void openSection(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openSection(p);
    }
    void closeSection() override {
        Flush();
        target_.closeSection();
    }
    void insertTab() override { Hold(Op::kTab); }
    void insertSpace() override { Hold(Op::kSpace); }
    void insertText(const librevenge::RVNGString& text) override {
        Hold(Op::kText, nullptr, &text);
    }
    void insertLineBreak() override { Hold(Op::kLineBreak); }
    void insertField(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.insertField(p);
    }
    void openOrderedListLevel(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openOrderedListLevel(p);
    }
    void openUnorderedListLevel(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openUnorderedListLevel(p);
    }
    void closeOrderedListLevel() override {
        Flush();
        target_.closeOrderedListLevel();
    }
    void closeUnorderedListLevel() override {
        Flush();
        target_.closeUnorderedListLevel();
    }
    void openListElement(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openListElement(p);
    }
    void closeListElement() override {
        Flush();
        target_.closeListElement();
    }
    void openFootnote(const librevenge::RVNGPropertyList& p) override {
        Hold(Op::kOpenFootnote, &p);
    }
    void closeFootnote() override { Hold(Op::kCloseFootnote); }
    void openEndnote(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openEndnote(p);
    }
    void closeEndnote() override {
        Flush();
        target_.closeEndnote();
    }
    void openComment(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openComment(p);
    }
    void closeComment() override {
        Flush();
        target_.closeComment();
    }
    void openTextBox(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openTextBox(p);
    }
    void closeTextBox() override {
        Flush();
        target_.closeTextBox();
    }
    void openTable(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openTable(p);
    }
    void openTableRow(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openTableRow(p);
    }
    void closeTableRow() override {
        Flush();
        target_.closeTableRow();
    }
    void openTableCell(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openTableCell(p);
    }
    void closeTableCell() override {
        Flush();
        target_.closeTableCell();
    }
    void insertCoveredTableCell(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.insertCoveredTableCell(p);
    }
    void closeTable() override {
        Flush();
        target_.closeTable();
    }
    void openFrame(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openFrame(p);
    }
    void closeFrame() override {
        Flush();
        target_.closeFrame();
    }
    void insertBinaryObject(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.insertBinaryObject(p);
    }
    void insertEquation(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.insertEquation(p);
    }
    void openGroup(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.openGroup(p);
    }
    void closeGroup() override {
        Flush();
        target_.closeGroup();
    }
    void defineGraphicStyle(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.defineGraphicStyle(p);
    }
    void drawRectangle(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.drawRectangle(p);
    }
    void drawEllipse(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.drawEllipse(p);
    }
    void drawPolygon(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.drawPolygon(p);
    }
    void drawPolyline(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.drawPolyline(p);
    }
    void drawPath(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.drawPath(p);
    }
    void drawConnector(const librevenge::RVNGPropertyList& p) override {
        Flush();
        target_.drawConnector(p);
    }

  private:
    enum class Op {
        kOpenParagraph,
        kCloseParagraph,
        kOpenSpan,
        kCloseSpan,
        kText,
        kSpace,
        kTab,
        kLineBreak,
        kOpenFootnote,
        kCloseFootnote,
    };
    // A call held back; only the opening calls keep properties, only text
    // keeps text.
    struct Held {
        Op op;
        size_t properties;  // into properties_ for an opening call
        size_t text;        // into texts_ for text
    };
    // Where a call goes once it is let through: the paragraph it is in (whose
    // face was chosen) and how many notes are open around it.
    struct Place {
        std::vector<bool> fixedPitch;  // by open paragraph, innermost last
        int notes = 0;
    };

    void Hold(Op op, const librevenge::RVNGPropertyList* properties = nullptr,
              const librevenge::RVNGString* text = nullptr);
    // Lets the held calls through, each paragraph's face chosen from the
    // text it holds so far.
    void Flush();
    void Pass(Op op, const librevenge::RVNGPropertyList* properties,
              const librevenge::RVNGString* text, bool fixedPitch);

    librevenge::RVNGTextInterface& target_;
    OutputSettings settings_;
    std::vector<Held> held_;
    std::vector<librevenge::RVNGPropertyList> properties_;
    std::vector<librevenge::RVNGString> texts_;
    // Flush's own, kept for their room: each held paragraph's scan, and the
    // open paragraphs' indexes into it.
    std::vector<FixedPitchScan> scans_;
    std::vector<size_t> openScans_;
    int heldParagraphs_ = 0;  // paragraphs open among the held calls
    Place place_;             // where the calls let through stand
};

}  // namespace convert

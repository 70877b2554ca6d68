// The document as one standalone HTML5 page: a style sheet of its own with a
// class per paragraph and span format, the running head as a <header> above
// the body, the notes numbered and listed after it with links both ways, the
// running foot as a <footer> at the end; nothing fetched, and no script but
// the page's own that places the pieces after tabs, on a page with tabs.
#pragma once

#include <librevenge/librevenge.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/convert/html_paragraph.h"
#include "host/convert/page_settings.h"

namespace convert {

class HtmlGenerator final : public librevenge::RVNGTextInterface {
  public:
    // The page's title and description tell settings' origin; its print
    // style sheet has the paper.
    explicit HtmlGenerator(const OutputSettings& settings);

    // The page, once endDocument has been called.
    const std::string& page() const { return page_; }

    void setDocumentMetaData(const librevenge::RVNGPropertyList& properties) override;
    void startDocument(const librevenge::RVNGPropertyList&) override {}
    void endDocument() override;
    void definePageStyle(const librevenge::RVNGPropertyList&) override {}
    void defineEmbeddedFont(const librevenge::RVNGPropertyList&) override {}
    void openPageSpan(const librevenge::RVNGPropertyList&) override {}
    void closePageSpan() override {}
    void openHeader(const librevenge::RVNGPropertyList&) override { OpenFlow(header_); }
    void closeHeader() override { CloseFlow(); }
    void openFooter(const librevenge::RVNGPropertyList&) override { OpenFlow(footer_); }
    void closeFooter() override { CloseFlow(); }
    void defineParagraphStyle(const librevenge::RVNGPropertyList&) override {}
    void openParagraph(const librevenge::RVNGPropertyList& properties) override;
    void closeParagraph() override;
    void defineCharacterStyle(const librevenge::RVNGPropertyList&) override {}
    void openSpan(const librevenge::RVNGPropertyList& properties) override;
    void closeSpan() override;
    void openLink(const librevenge::RVNGPropertyList&) override {}
    void closeLink() override {}
    void defineSectionStyle(const librevenge::RVNGPropertyList&) override {}
    void openSection(const librevenge::RVNGPropertyList&) override {}
    void closeSection() override {}
    void insertTab() override;
    void insertSpace() override;
    void insertText(const librevenge::RVNGString& text) override;
    void insertLineBreak() override;
    void insertField(const librevenge::RVNGPropertyList&) override {}
    void openOrderedListLevel(const librevenge::RVNGPropertyList&) override {}
    void openUnorderedListLevel(const librevenge::RVNGPropertyList&) override {}
    void closeOrderedListLevel() override {}
    void closeUnorderedListLevel() override {}
    void openListElement(const librevenge::RVNGPropertyList& properties) override {
        openParagraph(properties);
    }
    void closeListElement() override { closeParagraph(); }
    void openFootnote(const librevenge::RVNGPropertyList& properties) override;
    void closeFootnote() override;
    void openEndnote(const librevenge::RVNGPropertyList& properties) override {
        openFootnote(properties);
    }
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
    // Where text goes: the body, the running head or foot, or a note; the
    // last one opened takes it until it closes.
    struct Flow {
        std::string* out;
        std::optional<html::Paragraph> paragraph;
        int span = -1;
    };

    void OpenFlow(std::string& out);
    void CloseFlow();
    Flow& Current() { return flows_.back(); }
    html::Paragraph& OpenParagraph();  // the one open, or a new plain one
    void AddRun(html::Run::Kind kind, std::string text);
    void WriteParagraph(Flow& flow);

    std::string title_;
    std::string description_;
    Paper paper_;
    std::string language_;
    html::PageClasses classes_;
    html::ClassNames underlineClasses_{"u"};
    std::vector<html::SpanClass> spans_;  // each distinct one once, by span index
    double tabReach_ = 0.0;
    bool tabbed_ = false;  // a paragraph has tabs: the page has the tab layout
    std::string body_;
    std::string header_;
    std::string footer_;
    std::deque<std::string> notes_;  // each note's paragraphs
    std::vector<Flow> flows_;        // flows_[0] is the body
    std::string page_;
};

}  // namespace convert

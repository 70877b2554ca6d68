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
#include "host/convert/output_sink.h"
#include "host/convert/page_settings.h"
#include "host/convert/quiet_text_interface.h"
#include "host/convert/spill_file.h"

namespace convert {

class HtmlGenerator final : public QuietTextInterface, public DirectText {
  public:
    // The page's title and description tell settings' origin; its print
    // style sheet has the paper.
    explicit HtmlGenerator(const OutputSettings& settings);

    // The page into sink, once endDocument has been called; false when the
    // sink fails or the held text cannot be read back.
    bool WritePage(OutputSink& sink) const;
    // The page, once endDocument has been called.
    std::string page() const;

    void InsertUtf8(std::string_view text) override;
    bool ReadsProperties() const override { return true; }

    void setDocumentMetaData(const librevenge::RVNGPropertyList& properties) override;
    void endDocument() override;
    void openHeader(const librevenge::RVNGPropertyList&) override { OpenFlow(header_); }
    void closeHeader() override { CloseFlow(); }
    void openFooter(const librevenge::RVNGPropertyList&) override { OpenFlow(footer_); }
    void closeFooter() override { CloseFlow(); }
    void openParagraph(const librevenge::RVNGPropertyList& properties) override;
    void closeParagraph() override;
    void openSpan(const librevenge::RVNGPropertyList& properties) override;
    void closeSpan() override;
    void insertTab() override;
    void insertSpace() override;
    void insertText(const librevenge::RVNGString& text) override;
    void insertLineBreak() override;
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
    // The head and the body: they follow the style sheet, which is known
    // only at the end, and go to their files as they grow.
    std::string body_;
    std::string header_;
    SpillFile bodySpill_;
    SpillFile headerSpill_;
    std::string footer_;
    std::deque<std::string> notes_;  // each note's paragraphs
    std::vector<Flow> flows_;        // flows_[0] is the body
    std::string page_;               // up to the body
    std::string tail_;               // from the notes on
};

}  // namespace convert

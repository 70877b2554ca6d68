// A librevenge document that writes down the calls it receives in a short
// form ("<p><s>{Hello}<tab/></s></p>") and checks that they nest as the
// listener promises: content only in a span, spans in paragraphs, footnotes
// in paragraphs, a page's header and footer in its page span, every open
// closed in order.
#pragma once

#include <librevenge/librevenge.h>

#include <string>
#include <vector>

namespace convert_test {

using librevenge::RVNGPropertyList;
using librevenge::RVNGString;

// Turns a stream of document calls into one string and a list of faults, so that a test can
// compare the whole stream at once. Containers go through Open and Close, which keep a stack of
// what is open, and inserted content goes through Content, which looks at the top of that stack.
// startDocument must come before all of these and endDocument after them, or Live refuses the
// call. A broken rule is noted and recording goes on, so a test has to look at Balanced() or
// faults itself.
class RecordingDocument final : public librevenge::RVNGTextInterface {
  public:
    std::string calls;                         // the short form
    std::vector<std::string> faults;           // nesting broken, with the call
    // Gets an entry even when Open refuses the call, so an index here follows the openParagraph
    // calls received and not the marks in the short form.
    std::vector<RVNGPropertyList> paragraphs;  // properties of each openParagraph
    std::vector<RVNGPropertyList> spans;       // properties of each openSpan
    int pageSpans = 0;
    bool ended = false;

    // Whole and balanced: started, ended, nothing wrong in between.
    bool Balanced() const { return faults.empty() && ended; }

    void setDocumentMetaData(const RVNGPropertyList&) override {
        // The test is on started_, so metadata has to arrive before startDocument.
        if (started_) Fault("setDocumentMetaData twice");
    }
    void startDocument(const RVNGPropertyList&) override {
        if (started_) Fault("startDocument twice");
        started_ = true;
        // The bottom of the stack, and the one parent that openPageSpan accepts.
        stack_.push_back("document");
    }
    void endDocument() override {
        // Has to run before ended is set, because Live turns down every call once it is true.
        // Anything still open is on top of "document" here and gives a fault, which is why
        // Balanced() needs no look at the stack.
        Close("document", "");
        ended = true;
    }
    void openPageSpan(const RVNGPropertyList&) override {
        // The first page span leaves no mark, so a document of one page span reads without one;
        // each later one shows where it began. The count goes up before Open checks the call, so
        // refused page spans are counted too.
        Open("pageSpan", {"document"}, pageSpans++ == 0 ? "" : "<page>");
    }
    void closePageSpan() override { Close("pageSpan", ""); }
    void openSection(const RVNGPropertyList&) override {
        // Sections may nest in each other, but not in a paragraph, header, footer or footnote.
        Open("section", {"pageSpan", "section"}, "<sec>");
    }
    void closeSection() override { Close("section", "</sec>"); }
    void openParagraph(const RVNGPropertyList& properties) override {
        Open("paragraph", {"pageSpan", "section", "footnote", "header", "footer"}, "<p>");
        paragraphs.push_back(properties);
    }
    void closeParagraph() override { Close("paragraph", "</p>"); }
    void openSpan(const RVNGPropertyList& properties) override {
        Open("span", {"paragraph"}, "<s>");
        spans.push_back(properties);
    }
    void closeSpan() override { Close("span", "</s>"); }
    void openFootnote(const RVNGPropertyList&) override { Open("footnote", {"paragraph"}, "<fn>"); }
    void closeFootnote() override { Close("footnote", "</fn>"); }
    void insertTab() override { Content("<tab/>"); }
    void insertSpace() override { Content("<sp/>"); }
    void insertLineBreak() override { Content("<br/>"); }
    void insertText(const RVNGString& text) override {
        // The braces keep text apart from the marks, and show how it was split: "ab" sent in two
        // calls reads {a}{b}. Braces within the text are not escaped.
        Content("{" + std::string(text.cstr()) + "}");
    }

    // Calls the listener never makes.
    void definePageStyle(const RVNGPropertyList&) override { Fault("definePageStyle"); }
    // Like the other overrides that only call Fault, this leaves the stack and the short form
    // alone, so the nesting checks on later calls still hold.
    void defineEmbeddedFont(const RVNGPropertyList&) override { Fault("defineEmbeddedFont"); }
    void openHeader(const RVNGPropertyList& properties) override {
        Open("header", {"pageSpan"}, "<hd>");
        // Runs after Open, so a fault found here quotes the short form with the header's opening
        // mark already in it.
        EveryPage(properties);
    }
    void closeHeader() override { Close("header", "</hd>"); }
    void openFooter(const RVNGPropertyList& properties) override {
        Open("footer", {"pageSpan"}, "<ft>");
        EveryPage(properties);
    }
    void closeFooter() override { Close("footer", "</ft>"); }
    void defineParagraphStyle(const RVNGPropertyList&) override { Fault("defineParagraphStyle"); }
    void defineCharacterStyle(const RVNGPropertyList&) override { Fault("defineCharacterStyle"); }
    void openLink(const RVNGPropertyList&) override { Fault("openLink"); }
    void closeLink() override { Fault("closeLink"); }
    void defineSectionStyle(const RVNGPropertyList&) override { Fault("defineSectionStyle"); }
    void insertField(const RVNGPropertyList&) override { Fault("insertField"); }
    void openOrderedListLevel(const RVNGPropertyList&) override { Fault("openOrderedListLevel"); }
    void openUnorderedListLevel(const RVNGPropertyList&) override { Fault("openUnorderedList"); }
    void closeOrderedListLevel() override { Fault("closeOrderedListLevel"); }
    void closeUnorderedListLevel() override { Fault("closeUnorderedListLevel"); }
    void openListElement(const RVNGPropertyList&) override { Fault("openListElement"); }
    void closeListElement() override { Fault("closeListElement"); }
    void openEndnote(const RVNGPropertyList&) override { Fault("openEndnote"); }
    void closeEndnote() override { Fault("closeEndnote"); }
    void openComment(const RVNGPropertyList&) override { Fault("openComment"); }
    void closeComment() override { Fault("closeComment"); }
    void openTextBox(const RVNGPropertyList&) override { Fault("openTextBox"); }
    void closeTextBox() override { Fault("closeTextBox"); }
    void openTable(const RVNGPropertyList&) override { Fault("openTable"); }
    void openTableRow(const RVNGPropertyList&) override { Fault("openTableRow"); }
    void closeTableRow() override { Fault("closeTableRow"); }
    void openTableCell(const RVNGPropertyList&) override { Fault("openTableCell"); }
    void closeTableCell() override { Fault("closeTableCell"); }
    void insertCoveredTableCell(const RVNGPropertyList&) override { Fault("insertCoveredCell"); }
    void closeTable() override { Fault("closeTable"); }
    void openFrame(const RVNGPropertyList&) override { Fault("openFrame"); }
    void closeFrame() override { Fault("closeFrame"); }
    void insertBinaryObject(const RVNGPropertyList&) override { Fault("insertBinaryObject"); }
    void insertEquation(const RVNGPropertyList&) override { Fault("insertEquation"); }
    void openGroup(const RVNGPropertyList&) override { Fault("openGroup"); }
    void closeGroup() override { Fault("closeGroup"); }
    void defineGraphicStyle(const RVNGPropertyList&) override { Fault("defineGraphicStyle"); }
    void drawRectangle(const RVNGPropertyList&) override { Fault("drawRectangle"); }
    void drawEllipse(const RVNGPropertyList&) override { Fault("drawEllipse"); }
    void drawPolygon(const RVNGPropertyList&) override { Fault("drawPolygon"); }
    void drawPolyline(const RVNGPropertyList&) override { Fault("drawPolyline"); }
    void drawPath(const RVNGPropertyList&) override { Fault("drawPath"); }
    void drawConnector(const RVNGPropertyList&) override { Fault("drawConnector"); }

  private:
    // Headers and footers must carry an occurrence of "all". A missing property comes back as null
    // and is a fault as well, so the null test has to stay first.
    void EveryPage(const RVNGPropertyList& properties) {
        const auto* occurrence = properties["librevenge:occurrence"];
        if (!occurrence || occurrence->getStr() != "all")
            Fault("a header or footer not on all pages");
    }
    // Quotes the short form as it stands at that moment. Open, Close and Content report before
    // they append, so the quoted text ends just before the call at fault.
    void Fault(const std::string& what) { faults.push_back(what + " after \"" + calls + "\""); }
    // True between startDocument and endDocument. Otherwise it records the fault itself, and
    // callers return at once with the stack and the short form unchanged.
    bool Live(const char* what) {
        if (ended || !started_) Fault(std::string(what) + " outside the document");
        return !ended && started_;
    }
    void Open(const char* what, std::initializer_list<const char*> parents, const char* shown) {
        if (!Live(what)) return;
        bool placed = false;
        // Top() gives a std::string, so this compares the names' characters and not the pointers.
        for (const char* parent : parents) placed = placed || Top() == parent;
        if (!placed) Fault(std::string(what) + " inside " + Top());
        // A misplaced container is pushed all the same, so that its own close matches and one
        // mistake does not bring a second fault.
        stack_.push_back(what);
        calls += shown;
    }
    void Close(const char* what, const char* shown) {
        if (!Live(what)) return;
        // Pops even when the names differ, which keeps the depth right. With a span open in a
        // paragraph, closing the paragraph first gives a fault and pops the span; closing the span
        // then gives another and pops the paragraph, and the page span is on top again.
        if (Top() != what) Fault(std::string("close ") + what + " while " + Top());
        // Surplus closes can pop "document" itself and empty the stack before endDocument, and
        // pop_back on an empty vector is undefined.
        if (!stack_.empty()) stack_.pop_back();
        calls += shown;
    }
    void Content(const std::string& shown) {
        if (!Live("content")) return;
        // The span must be the innermost container: text directly in a paragraph is a fault,
        // though it is still written to the short form.
        if (Top() != "span") Fault(shown + " inside " + Top());
        calls += shown;
    }

    // "nothing" is in no list of parents, so an empty stack fails each placement check and back()
    // is not reached.
    std::string Top() const { return stack_.empty() ? "nothing" : stack_.back(); }

    bool started_ = false;
    std::vector<std::string> stack_;
};

}  // namespace convert_test

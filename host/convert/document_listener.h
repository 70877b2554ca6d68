// A document's events turned into a balanced librevenge document: paragraphs
// and spans open when content comes and are closed before anything that
// cannot stand inside them, so the document is whole wherever the events
// stop. What the reports mean is the report decoder's; here is only how each
// event is written:
// - A paragraph takes the format in force when its first content arrives (a
//   character, tab, line break, special character or a note's reference). A
//   paragraph without content, a blank line, takes the format in force when
//   it began: right after the break that ended the paragraph before it.
// - A note is a footnote anchored where it starts; the running head and foot
//   go into the page's header and footer.
#pragma once

#include <librevenge/librevenge.h>

#include <memory>
#include <string>
#include <vector>

#include "host/convert/code_page.h"
#include "host/convert/document_events.h"
#include "host/convert/text_formatting.h"

namespace convert {

class DocumentListener final : public DocumentEvents {
  public:
    // document and codePage must outlive the listener.
    DocumentListener(librevenge::RVNGTextInterface& document, const CodePage& codePage);

    // Closes whatever is open and ends the document; events after it are
    // ignored. Ended calls it; call it once reading is over in any case.
    void Finish();
    bool finished() const { return finished_; }

    void ChunkStart() override;
    void Attributes(const AttributeSet& attributes) override;
    void Format(const ParagraphFormat& format) override;
    void Char(uint16_t code) override;
    // How many characters had no character in the code page (U+FFFD).
    uint64_t undefinedCharacters() const { return undefined_; }
    void SpecialChar(uint16_t code) override;
    void ParagraphEnd() override;
    void NoteStart() override;
    void NoteEnd() override;
    void RunningStart(RunningRegion which) override;
    void RunningEnd() override;
    void Ended(const DocumentEnd& end) override;

  private:
    // A call to the document, kept while a running head or foot is read: they
    // go into the page's header and footer, which open before the body text.
    struct Written {
        enum class Op {
            kOpenParagraph,
            kCloseParagraph,
            kOpenSpan,
            kCloseSpan,
            kText,
            kSpace,
            kTab,
            kLineBreak,
        };
        Op op;
        librevenge::RVNGPropertyList properties;
        std::string text;
    };
    using Writing = std::vector<Written>;

    // Where text is going: the body, a note's own paragraphs, or a running
    // head or foot (kept in writing).
    struct Flow {
        Writing* writing = nullptr;  // null: straight to the document
        bool paragraphOpen = false;
        bool anyParagraph = false;
        bool spanOpen = false;
        AttributeSet spanAttributes;
        bool afterTextCharacter = false;  // a space here may go out as plain text
        bool afterCr = false;             // an LF here completes a CR LF line break
    };
    enum class RegionShape { kNote, kHead, kFoot };
    struct Region {
        RegionShape shape;
        Flow outerFlow;                    // the flow the region interrupted, resumed at its end
        std::unique_ptr<Writing> writing;  // a head's or foot's paragraphs
    };
    // The page's running head and foot, and whether they still have to be
    // given to the document.
    struct RunningText {
        Writing head;
        Writing foot;
        bool headPending = false;
        bool footPending = false;
        bool pageSpanUsed = false;  // body text has been written in the page span
    };

    bool Ready();  // opens the document; false once it is finished
    void AppendText(std::string_view utf8);
    void PutSpace();
    void PutTab();
    void PutLineBreak();
    void PutInline();  // paragraph and span in place, pending text out
    void FlushText();
    void OpenParagraph(const ParagraphFormat& format);
    void CloseSpan();
    void CloseParagraph();
    void Write(Written::Op op, librevenge::RVNGPropertyList properties = {}, std::string text = {});
    void WriteRunningText();
    void OpenNote();
    void OpenRunningText(RegionShape shape);
    void CloseRegion();
    bool NoteOpen() const;

    librevenge::RVNGTextInterface& document_;
    const CodePage& codePage_;
    uint64_t undefined_ = 0;
    bool started_ = false;
    bool finished_ = false;
    Flow flow_;
    std::string run_;  // text waiting for one insertText
    AttributeSet attributes_;
    ParagraphFormat format_;       // the format in force
    ParagraphFormat startFormat_;  // format_ when the paragraph to come began
    std::vector<Region> regions_;
    RunningText running_;
};

}  // namespace convert

// The filter's reports turned into a balanced librevenge document: paragraphs
// and spans open when content comes and are closed before anything that
// cannot stand inside them, so the document is whole wherever the reports
// stop.
//
// What the reports mean here:
// - Paragraph settings are differences from the last report, wherever it is
//   made; the listener keeps one running format. A paragraph takes the format
//   in force when its first content arrives (a character, tab, line break,
//   special character or a note's reference). A paragraph without content, a
//   blank line, takes the format in force when it began: right after the
//   break that ended the paragraph before it.
// - An inline region (its start is followed by all nine attributes reported
//   off) is a note, anchored where it starts. A region that the filter's
//   parser opens (never followed by those reports) is the running head or
//   foot, as the document's last "P" line before it says.
#pragma once

#include <librevenge/librevenge.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/convert/code_page.h"
#include "host/convert/running_regions.h"
#include "host/convert/text_formatting.h"
#include "host/driver/routine_listener.h"

namespace convert {

class DocumentListener final : public driver::RoutineListener {
  public:
    // document and codePage must outlive the listener. Without runningRegionOf
    // every region of the parser is taken for a note.
    DocumentListener(librevenge::RVNGTextInterface& document, const CodePage& codePage,
                     RunningRegionOf runningRegionOf = {});

    // Call before each VwStreamRead. The filter starts every chunk by
    // reporting each attribute in force as on, and one change it never
    // reports (the attributes put back after an inline region); so the
    // attributes are taken afresh from those reports.
    void ChunkStart();

    // Closes whatever is open and ends the document; reports after it are
    // ignored. ReportBreak code 2 calls it; call it once reading is over in
    // any case, as a damaged document may stop without that report.
    void Finish();
    bool finished() const { return finished_; }

    void Char(uint16_t code) override;
    void SpecialChar(uint16_t code) override;
    void CharHeight(uint16_t height) override;
    void TabStop(const TabStopRecord& tab) override;
    // 1 after a paragraph: the chunk may end there, for the next chunk start
    // to report the attributes in force.
    int16_t Break(uint16_t code, uint16_t second) override;
    void SectionStart(int32_t a, int32_t b, int32_t c) override;
    void LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) override;
    void RegionStart(uint32_t kind, int32_t offset, int32_t c) override;
    void RegionEnd(uint32_t kind, int32_t b) override;
    void Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) override;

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
        bool absorbBreak = false;         // the next break ended a running head or foot
    };
    enum class RegionShape { kNote, kHead, kFoot, kFlat };
    struct Region {
        RegionShape shape;
        bool inline_;  // an inline region: its end puts the attributes back
        AttributeSet attributesBefore;
        Flow outerFlow;                    // the flow the region interrupted, resumed at its end
        std::unique_ptr<Writing> writing;  // a head's or foot's paragraphs
        bool orphaned = false;             // the filter forgot it: the next break ends it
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
    void TakePendingRegion(bool allAttributesOff);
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
    void OpenFlat(bool isInline);
    void CloseRegion();
    bool NoteOpen() const;

    librevenge::RVNGTextInterface& document_;
    const CodePage& codePage_;
    RunningRegionOf runningRegionOf_;
    bool started_ = false;
    bool finished_ = false;
    Flow flow_;
    std::string run_;  // text waiting for one insertText
    AttributeSet attributes_;
    ParagraphFormat format_;       // the running format, as last reported
    ParagraphFormat startFormat_;  // format_ when the paragraph to come began
    bool collectingTabs_ = false;
    std::vector<convert::TabStop> pendingTabs_;
    std::optional<int32_t> pendingRegion_;  // a region start whose kind the next call tells
    std::vector<Region> regions_;
    RunningText running_;
};

}  // namespace convert

// The filter's reports turned into a balanced librevenge document: paragraphs
// and spans open when content comes and are closed before anything that
// cannot stand inside them, so the document is whole wherever the reports
// stop.
#pragma once

#include <librevenge/librevenge.h>

#include <string>
#include <vector>

#include "host/convert/code_page.h"
#include "host/convert/text_formatting.h"
#include "host/routine_listener.h"

namespace convert {

class DocumentListener final : public host::RoutineListener {
  public:
    // document and codePage must outlive the listener.
    DocumentListener(librevenge::RVNGTextInterface& document, const CodePage& codePage);

    // Call before each VwStreamRead. The filter starts every chunk by
    // reporting each attribute in force as on, and some changes it never
    // reports (the version-1 escape that clears them all, the attributes put
    // back after an inline region); so the attributes are taken afresh from
    // those reports.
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
    // Where text is going: the body or a footnote's own paragraphs.
    struct Flow {
        bool paragraphOpen = false;
        bool anyParagraph = false;
        bool spanOpen = false;
        AttributeSet spanAttributes;
        bool afterTextCharacter = false;  // a space here may go out as plain text
        bool afterCr = false;             // an LF here completes a CR LF line break
        bool absorbBreak = false;         // the next empty paragraph end was a region's
    };
    enum class RegionShape { kFootnote, kSection, kFlat };
    struct Region {
        RegionShape shape;
        AttributeSet attributesBefore;
        Flow outerFlow;  // a footnote's paragraph, resumed at its end
    };

    bool Ready();  // opens the document; false once it is finished
    void AppendText(std::string_view utf8);
    void PutSpace();
    void PutTab();
    void PutLineBreak();
    void PutInline();  // paragraph and span in place, pending text out
    void FlushText();
    void OpenParagraph();
    void CloseSpan();
    void CloseParagraph();
    void OpenRegion();
    void CloseRegion();
    bool Within(RegionShape shape) const;

    librevenge::RVNGTextInterface& document_;
    const CodePage& codePage_;
    bool started_ = false;
    bool finished_ = false;
    Flow flow_;
    std::string run_;  // text waiting for one insertText
    AttributeSet attributes_;
    ParagraphFormat format_;
    bool collectingTabs_ = false;
    std::vector<convert::TabStop> pendingTabs_;
    std::vector<Region> regions_;
};

}  // namespace convert

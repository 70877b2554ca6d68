// What the host learns of a document while the filter reads it: how it
// ended, what it holds, and the warnings that a damaged one earns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/convert/running_regions.h"
#include "host/driver/routine_listener.h"

namespace convert {

struct DocumentFacts {
    uint64_t size = 0;
    std::optional<int> version;  // the digit of the "*R" line that starts the file
    uint64_t paragraphs = 0;     // of the body, not those inside notes
    uint64_t notes = 0;          // regions that the text opens inline
    // How the reading ended: with the document's end among control lines
    // (clean), inside a paragraph's text or a skipped group (VwStreamRead
    // returned -1), or not at all within the reads allowed.
    bool documentEnded = false;
    bool endedInText = false;
    bool noteOpen = false;     // a note still open at the end
    bool regionOpen = false;   // a running head's or foot's region still open at the end
    bool runningHead = false;  // the document has one
    bool runningFoot = false;

    bool endedCleanly() const { return documentEnded && !endedInText && !noteOpen && !regionOpen; }
};

// One line each, without the file's name; none for a document that ended cleanly.
std::vector<std::string> Warnings(const DocumentFacts& facts);

// Counts the filter's reports into facts and passes each on to next (none:
// paragraph breaks are answered 0, so that the document is read in one go).
// runningRegionOf tells a running head from a foot; without it neither is
// recorded.
class DocumentCensus final : public driver::RoutineListener {
  public:
    DocumentCensus(DocumentFacts& facts, driver::RoutineListener* next,
                   RunningRegionOf runningRegionOf = {});
    // Once reading is over: the document ended (ReportBreak code 2 came)
    // and with which VwStreamRead result.
    void Finish(bool documentEnded, int16_t lastResult);

    void Char(uint16_t code) override;
    void SpecialChar(uint16_t code) override;
    void CharHeight(uint16_t height) override;
    void TabStop(const TabStopRecord& tab) override;
    int16_t Break(uint16_t code, uint16_t second) override;
    void SectionStart(int32_t a, int32_t b, int32_t c) override;
    void LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) override;
    void RegionStart(uint32_t kind, int32_t offset, int32_t c) override;
    void RegionEnd(uint32_t kind, int32_t b) override;
    void Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) override;

  private:
    enum class Region { kNone, kStarting, kNote, kHeadOrFoot };
    void Text();
    void Settle(bool inlineStart);  // tells the kind of a region just started

    DocumentFacts& facts_;
    driver::RoutineListener* next_;
    RunningRegionOf runningRegionOf_;
    Region region_ = Region::kNone;
    int32_t regionOffset_ = 0;         // of the region starting
    bool textInParagraph_ = false;     // of the body paragraph under way
    bool regionParagraphEnd_ = false;  // the next paragraph end is a head's or foot's
};

}  // namespace convert

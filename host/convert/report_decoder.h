// The filter's reports turned into document events: one decoder per
// document, between the routines and the consumers (the census, the
// listener). It holds every rule of what the reports mean:
// - An inline region's start is followed at once by every attribute reported
//   off, code 2 first (state order); a region of the parser's takes its
//   attributes silently and never is. An inline region is a note; a region of
//   the parser's is the running head or foot, as the document's last "P" line
//   before it says.
// - The filter has one region open at a time. A region that starts inside
//   another stays flat (its text goes on where it is); once it ends, the
//   outer one is forgotten by the filter, and its paragraph's break ends it.
// - The break after a running head's or foot's region end is that region's.
// - An inline region's end puts back the attributes of before it, unreported;
//   every chunk starts by reporting the attributes on afresh.
// - Paragraph settings are differences from the last report, kept as one
//   running format.
// - A note whose region end comes at once before the document-end break,
//   with the document ended among control lines, was closed by that end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/convert/document_events.h"
#include "host/driver/routine_listener.h"

namespace convert {

class ReportDecoder final : public driver::RoutineListener {
  public:
    // The consumers, in order, must outlive the decoder. endChunks: paragraph
    // breaks are answered 1, so that a chunk may end there (a writer's
    // reading); otherwise 0 and the document is read in one go. Without
    // runningRegionOf every region of the parser is taken for a note.
    ReportDecoder(std::vector<DocumentEvents*> consumers, bool endChunks,
                  RunningRegionOf runningRegionOf = {});

    // Call before each VwStreamRead.
    void BeginChunk();
    // Once reading is over, with the last VwStreamRead result: closes what
    // is still open and tells the consumers how the document ended. Reports
    // after the document-end break are ignored.
    void Finish(int16_t lastResult);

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
    enum class Kind { kNote, kHead, kFoot, kFlat };
    struct Region {
        Kind kind;
        bool inline_;  // its end puts the attributes back
        AttributeSet attributesBefore;
        bool orphaned = false;  // the filter forgot it: the next break ends it
    };

    // The characters come to the consumers a run at a time: one Text event
    // for all those between two other reports.
    void FlushRun();
    // Before each report (the run is passed on first): false once the
    // document has ended.
    bool Report(bool allAttributesOff = false);
    // Nothing waits for the next report: a character needs no more than
    // passing on.
    bool Calm() const { return !ended_ && !pendingRegion_ && !justClosed_ && !runningEndPending_; }
    // Keeps calm_ true to what the report left.
    struct CalmAfter {
        ReportDecoder& decoder;
        ~CalmAfter() { decoder.calm_ = decoder.Calm(); }
    };
    void Content();  // text comes: a running region's end waits no longer
    void EndRunningRegion();
    void Close(Region region);
    void AttributesChanged();
    void FormatChanged();
    template <typename Event>
    void Tell(Event event) {
        for (DocumentEvents* consumer : consumers_) event(*consumer);
    }

    std::vector<DocumentEvents*> consumers_;
    std::array<uint16_t, 4096> run_;  // characters not yet passed on
    size_t runLength_ = 0;
    const bool endChunks_;
    RunningRegionOf runningRegionOf_;
    bool calm_ = true;       // Calm(), as the last report left it
    bool ended_ = false;     // the document-end break came
    bool finished_ = false;  // Ended has been told
    AttributeSet attributes_;
    ParagraphFormat format_;
    bool collectingTabs_ = false;
    std::vector<convert::TabStop> pendingTabs_;
    std::optional<int32_t> pendingRegion_;  // a region start whose kind the next report tells
    std::vector<Region> regions_;
    bool bodyText_ = false;           // text since the body's last paragraph end
    bool runningEndPending_ = false;  // a head's or foot's region ended; its break is to come
    // The region that the last report closed, when it was a region end.
    std::optional<Region> justClosed_;
    std::optional<Region> closedByEnd_;  // closed at once before the document-end break
};

}  // namespace convert

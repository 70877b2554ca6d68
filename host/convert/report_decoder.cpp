#include "host/convert/report_decoder.h"

#include <utility>

#include "host/driver/attribute_codes.h"

namespace convert {
namespace {

constexpr int32_t kLineSpacingKind = 3;

// The report that follows an inline region's start: the first of the nine
// attributes reported off.
constexpr bool StartsInlineRegion(int32_t propertyKind, int32_t code, int32_t on) {
    return propertyKind == kPropertyAttribute && code == 2 && on == 0;
}

}  // namespace

ReportDecoder::ReportDecoder(std::vector<DocumentEvents*> consumers, bool endChunks,
                             RunningRegionOf runningRegionOf)
    : consumers_(std::move(consumers)),
      endChunks_(endChunks),
      runningRegionOf_(std::move(runningRegionOf)) {}

// Whether the region just started is a note shows with the next report. A
// note cannot hold another note, and a head or foot holds no note, so a
// region inside another stays flat.
bool ReportDecoder::Report(bool allAttributesOff) {
    FlushRun();
    if (ended_) return false;
    justClosed_.reset();
    if (!pendingRegion_) return true;
    const int32_t offset = *std::exchange(pendingRegion_, std::nullopt);
    if (!regions_.empty()) {
        regions_.push_back({Kind::kFlat, allAttributesOff, attributes_});
        return true;
    }
    // The document's own bytes tell a head or foot from a note: a note's
    // offset follows no "T" line. Without them every region is a note.
    const RunningRegion running =
        !runningRegionOf_ ? RunningRegion::kNone : runningRegionOf_(offset);
    if (running == RunningRegion::kNone) {
        Content();  // the note's reference stands in the text
        regions_.push_back({Kind::kNote, true, attributes_});
        Tell([](DocumentEvents& e) { e.NoteStart(); });
    } else {
        EndRunningRegion();
        regions_.push_back(
            {running == RunningRegion::kHead ? Kind::kHead : Kind::kFoot, false, attributes_});
        Tell([running](DocumentEvents& e) { e.RunningStart(running); });
    }
    return true;
}

void ReportDecoder::FlushRun() {
    if (runLength_ == 0) return;
    if (regions_.empty()) bodyText_ = true;
    const std::span<const uint16_t> run(run_.data(), std::exchange(runLength_, 0));
    Tell([run](DocumentEvents& e) { e.Text(run); });
}

void ReportDecoder::Content() {
    EndRunningRegion();
}

void ReportDecoder::EndRunningRegion() {
    if (!std::exchange(runningEndPending_, false)) return;
    Tell([](DocumentEvents& e) { e.RunningEnd(); });
}

void ReportDecoder::Close(Region region) {
    switch (region.kind) {
        case Kind::kNote:
            Tell([](DocumentEvents& e) { e.NoteEnd(); });
            break;
        case Kind::kHead:
        case Kind::kFoot:
            runningEndPending_ = true;  // told with its break, or before what comes first
            break;
        case Kind::kFlat:
            break;
    }
    if (region.inline_ && region.attributesBefore != attributes_) {
        attributes_ = region.attributesBefore;
        AttributesChanged();
    }
}

void ReportDecoder::AttributesChanged() {
    Tell([this](DocumentEvents& e) { e.Attributes(attributes_); });
}

void ReportDecoder::FormatChanged() {
    Tell([this](DocumentEvents& e) { e.Format(format_); });
}

void ReportDecoder::BeginChunk() {
    const CalmAfter calm{*this};
    FlushRun();
    if (ended_ || attributes_.none()) return;
    attributes_.reset();
    AttributesChanged();
}

void ReportDecoder::Finish(int16_t lastResult) {
    const CalmAfter calm{*this};
    FlushRun();
    if (finished_) return;
    Report();
    EndRunningRegion();
    DocumentEnd end;
    end.reported = ended_;
    end.inText = lastResult == -1;
    end.paragraphCut = bodyText_;
    // What the filter still had open; the regions it forgot are not.
    const auto open = [&end](const Region& region) {
        const bool note =
            region.kind == Kind::kNote || (region.kind == Kind::kFlat && region.inline_);
        (note ? end.noteOpen : end.regionOpen) = true;
    };
    if (!regions_.empty() && !regions_.back().orphaned) open(regions_.back());
    // The document's end among control lines closes the region open with the
    // same report as a region's own end, at once before the document-end
    // break; in text it closes nothing.
    if (closedByEnd_ && !end.inText) open(*closedByEnd_);
    while (!regions_.empty()) {
        Region region = std::move(regions_.back());
        regions_.pop_back();
        Close(std::move(region));
    }
    EndRunningRegion();
    finished_ = true;
    ended_ = true;
    Tell([&end](DocumentEvents& e) { e.Ended(end); });
}

void ReportDecoder::Char(uint16_t code) {
    if (!calm_) {
        const CalmAfter calm{*this};
        if (!Report()) return;
        Content();
    }
    run_[runLength_++] = code;
    if (runLength_ == run_.size()) FlushRun();
}

void ReportDecoder::SpecialChar(uint16_t code) {
    const CalmAfter calm{*this};
    if (!Report()) return;
    Content();
    if (regions_.empty()) bodyText_ = true;
    Tell([code](DocumentEvents& e) { e.SpecialChar(code); });
}

// The filter reports one fixed height, the last of the reports that start a
// chunk; the documents carry no font sizes.
void ReportDecoder::CharHeight(uint16_t) {
    const CalmAfter calm{*this};
    if (!Report()) return;
    Tell([](DocumentEvents& e) { e.ChunkStart(); });
}

void ReportDecoder::TabStop(const TabStopRecord& tab) {
    const CalmAfter calm{*this};
    if (!Report()) return;
    if (collectingTabs_) pendingTabs_.push_back({tab.tabType, tab.alignChar, tab.position});
}

int16_t ReportDecoder::Break(uint16_t code, uint16_t) {
    const CalmAfter calm{*this};
    const std::optional<Region> closed = justClosed_;
    if (!Report()) return 0;
    if (code == kBreakDocument) {
        ended_ = true;
        closedByEnd_ = closed;
        return 0;
    }
    if (code != kBreakParagraph) return 0;
    if (!regions_.empty() && regions_.back().orphaned) {
        // This break ends the forgotten region's paragraph.
        Region region = std::move(regions_.back());
        regions_.pop_back();
        Close(std::move(region));
        EndRunningRegion();
    } else if (runningEndPending_) {
        EndRunningRegion();  // the break of the head's or foot's paragraph
    } else {
        if (regions_.empty()) bodyText_ = false;
        Tell([](DocumentEvents& e) { e.ParagraphEnd(); });
    }
    return endChunks_ ? 1 : 0;
}

// The document has a single section.
void ReportDecoder::SectionStart(int32_t, int32_t, int32_t) {
    const CalmAfter calm{*this};
    Report();
}

void ReportDecoder::LineSpacing(int32_t a, int32_t spacing, int32_t, int32_t) {
    const CalmAfter calm{*this};
    if (!Report()) return;
    if (a != kLineSpacingKind) return;
    format_.lineSpacing = spacing;
    FormatChanged();
}

void ReportDecoder::RegionStart(uint32_t, int32_t offset, int32_t) {
    const CalmAfter calm{*this};
    if (!Report()) return;
    pendingRegion_ = offset;
}

// One region at a time is open in the filter: once one ends, any still held
// here (a region that another replaced) is forgotten there.
void ReportDecoder::RegionEnd(uint32_t, int32_t) {
    const CalmAfter calm{*this};
    if (!Report() || regions_.empty()) return;
    Region region = std::move(regions_.back());
    regions_.pop_back();
    justClosed_ = region;
    Close(std::move(region));
    for (Region& outer : regions_) outer.orphaned = true;
}

void ReportDecoder::Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    const CalmAfter calm{*this};
    if (!Report(StartsInlineRegion(kind, v1, v2))) return;
    switch (kind) {
        case kPropertyAttribute:
            if (!driver::IsAttributeCode(v1) || attributes_.test(size_t(v1)) == (v2 != 0)) return;
            attributes_.set(static_cast<size_t>(v1), v2 != 0);
            return AttributesChanged();
        case kPropertyAlignment:
            format_.alignment = v1;
            return FormatChanged();
        case kPropertyIndents:
            format_.leftMargin = v1;
            format_.firstIndent = v3;
            return FormatChanged();
        case kPropertyTabsBegin:
            collectingTabs_ = true;
            pendingTabs_.clear();
            return;
        case kPropertyTabsEnd:
            if (collectingTabs_) {
                format_.tabs = std::move(pendingTabs_);
                FormatChanged();
            }
            collectingTabs_ = false;
            pendingTabs_.clear();
            return;
        default:
            return;
    }
}

}  // namespace convert

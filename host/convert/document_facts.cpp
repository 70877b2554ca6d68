#include "host/convert/document_facts.h"

#include <utility>

namespace convert {

std::vector<std::string> Warnings(const DocumentFacts& facts) {
    std::vector<std::string> warnings;
    if (facts.endedInText) warnings.push_back("the document ends inside a paragraph (cut short?)");
    if (facts.noteOpen) warnings.push_back("the document ends with a note still open");
    if (facts.regionOpen) warnings.push_back("the document ends inside a running head or foot");
    if (!facts.documentEnded)
        warnings.push_back("the filter did not end the document; the rest of it is missing");
    return warnings;
}

DocumentCensus::DocumentCensus(DocumentFacts& facts, driver::RoutineListener* next,
                               RunningRegionOf runningRegionOf)
    : facts_(facts), next_(next), runningRegionOf_(std::move(runningRegionOf)) {}

void DocumentCensus::Finish(bool documentEnded, int16_t lastResult) {
    Settle(false);
    facts_.documentEnded = documentEnded;
    facts_.endedInText = lastResult == -1;
    facts_.noteOpen = region_ == Region::kNote;
    facts_.regionOpen = region_ == Region::kHeadOrFoot;
    // A paragraph cut short is still one, its note open or not.
    if (textInParagraph_) ++facts_.paragraphs;
    textInParagraph_ = false;
}

// Whether the region just started is a note shows with the next call.
void DocumentCensus::Settle(bool inlineStart) {
    if (region_ != Region::kStarting) return;
    region_ = inlineStart ? Region::kNote : Region::kHeadOrFoot;
    if (region_ == Region::kNote) ++facts_.notes;
    if (region_ == Region::kHeadOrFoot && runningRegionOf_) {
        const RunningRegion running = runningRegionOf_(regionOffset_);
        facts_.runningHead |= running == RunningRegion::kHead;
        facts_.runningFoot |= running == RunningRegion::kFoot;
    }
}

void DocumentCensus::Text() {
    Settle(false);
    regionParagraphEnd_ = false;
    if (region_ == Region::kNone) textInParagraph_ = true;
}

void DocumentCensus::Char(uint16_t code) {
    Text();
    if (next_) next_->Char(code);
}

void DocumentCensus::SpecialChar(uint16_t code) {
    Text();
    if (next_) next_->SpecialChar(code);
}

void DocumentCensus::CharHeight(uint16_t height) {
    Settle(false);
    if (next_) next_->CharHeight(height);
}

void DocumentCensus::TabStop(const TabStopRecord& tab) {
    Settle(false);
    if (next_) next_->TabStop(tab);
}

int16_t DocumentCensus::Break(uint16_t code, uint16_t second) {
    Settle(false);
    if (code == kBreakParagraph && region_ == Region::kNone) {
        // A head's or foot's paragraph ends after its region does.
        if (!std::exchange(regionParagraphEnd_, false)) ++facts_.paragraphs;
        textInParagraph_ = false;
    }
    return next_ ? next_->Break(code, second) : 0;
}

void DocumentCensus::SectionStart(int32_t a, int32_t b, int32_t c) {
    Settle(false);
    if (next_) next_->SectionStart(a, b, c);
}

void DocumentCensus::LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) {
    Settle(false);
    if (next_) next_->LineSpacing(a, spacing, c, d);
}

void DocumentCensus::RegionStart(uint32_t kind, int32_t offset, int32_t c) {
    Settle(false);
    region_ = Region::kStarting;
    regionOffset_ = offset;
    if (next_) next_->RegionStart(kind, offset, c);
}

void DocumentCensus::RegionEnd(uint32_t kind, int32_t b) {
    Settle(false);
    if (region_ == Region::kHeadOrFoot) regionParagraphEnd_ = true;
    region_ = Region::kNone;
    if (next_) next_->RegionEnd(kind, b);
}

void DocumentCensus::Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    Settle(StartsInlineRegion(kind, v1, v2));
    if (next_) next_->Property(kind, v1, v2, v3);
}

}  // namespace convert

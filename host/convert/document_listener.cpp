#include "host/convert/document_listener.h"

#include <utility>

namespace convert {
namespace {

constexpr uint16_t kTab = 0x09;
constexpr uint16_t kLineFeed = 0x0A;
constexpr uint16_t kCarriageReturn = 0x0D;
constexpr uint16_t kSpace = 0x20;

// What the special characters stand for.
constexpr std::string_view kSoftHyphen = "\u00AD";
constexpr std::string_view kNonBreakingHyphen = "\u2011";

constexpr int32_t kLineSpacingKind = 3;

}  // namespace

DocumentListener::DocumentListener(librevenge::RVNGTextInterface& document,
                                   const CodePage& codePage)
    : document_(document), codePage_(codePage) {}

bool DocumentListener::Ready() {
    if (finished_) return false;
    if (!started_) {
        started_ = true;
        const librevenge::RVNGPropertyList none;
        document_.setDocumentMetaData(none);
        document_.startDocument(none);
        document_.openPageSpan(none);
    }
    return true;
}

void DocumentListener::Finish() {
    if (!Ready()) return;
    while (!regions_.empty()) CloseRegion();
    CloseParagraph();
    document_.closePageSpan();
    document_.endDocument();
    finished_ = true;
}

void DocumentListener::ChunkStart() {
    attributes_.reset();
}

void DocumentListener::Char(uint16_t code) {
    if (!Ready()) return;
    const bool afterCr = std::exchange(flow_.afterCr, false);
    switch (code) {
        case kTab:
            PutTab();
            break;
        case kCarriageReturn:
            PutLineBreak();
            flow_.afterCr = true;
            break;
        case kLineFeed:
            if (!afterCr) PutLineBreak();
            break;
        case kSpace:
            PutSpace();
            break;
        default:
            AppendText(codePage_.Decode(code));
    }
}

void DocumentListener::SpecialChar(uint16_t code) {
    if (!Ready()) return;
    flow_.afterCr = false;
    switch (code) {
        case kSpecialCharTab:
            PutTab();
            break;
        case kSpecialCharSoftHyphen:
            AppendText(kSoftHyphen);
            break;
        case kSpecialCharHardHyphen:
            AppendText(kNonBreakingHyphen);
            break;
        default:
            break;  // no other code is reported
    }
}

// The filter reports one fixed height; the documents carry no font sizes.
void DocumentListener::CharHeight(uint16_t) {
    Ready();
}

void DocumentListener::TabStop(const TabStopRecord& tab) {
    if (!Ready() || !collectingTabs_) return;
    pendingTabs_.push_back({tab.tabType, tab.alignChar, tab.position});
}

int16_t DocumentListener::Break(uint16_t code, uint16_t) {
    if (!Ready()) return 0;
    if (code == kBreakDocument) {
        Finish();
        return 0;
    }
    if (code != kBreakParagraph) return 0;
    if (!flow_.paragraphOpen && std::exchange(flow_.absorbBreak, false)) return 1;
    if (!flow_.paragraphOpen) OpenParagraph();  // an empty paragraph is a blank line
    CloseParagraph();
    return 1;
}

// The document has a single section, which is the page span opened by Ready.
void DocumentListener::SectionStart(int32_t, int32_t, int32_t) {
    Ready();
}

void DocumentListener::LineSpacing(int32_t a, int32_t spacing, int32_t, int32_t) {
    if (!Ready() || a != kLineSpacingKind) return;
    format_.lineSpacing = spacing;
}

void DocumentListener::RegionStart(uint32_t, int32_t, int32_t) {
    if (Ready()) OpenRegion();
}

void DocumentListener::RegionEnd(uint32_t, int32_t) {
    if (Ready() && !regions_.empty()) CloseRegion();
}

void DocumentListener::Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    if (!Ready()) return;
    switch (kind) {
        case kPropertyAttribute:
            if (IsAttributeCode(v1)) attributes_.set(static_cast<size_t>(v1), v2 != 0);
            break;
        case kPropertyAlignment:
            format_.alignment = v1;
            break;
        case kPropertyIndents:
            format_.leftMargin = v1;
            format_.firstIndent = v3;
            break;
        case kPropertyTabsBegin:
            collectingTabs_ = true;
            pendingTabs_.clear();
            break;
        case kPropertyTabsEnd:
            if (collectingTabs_) format_.tabs = std::move(pendingTabs_);
            collectingTabs_ = false;
            pendingTabs_.clear();
            break;
        default:
            break;
    }
}

void DocumentListener::AppendText(std::string_view utf8) {
    PutInline();
    run_ += utf8;
    flow_.afterTextCharacter = true;
}

// ODF and HTML collapse a space that follows another space, a tab or a line
// start, so only a space after a text character goes out as plain text.
void DocumentListener::PutSpace() {
    if (flow_.afterTextCharacter) {
        AppendText(" ");
        flow_.afterTextCharacter = false;
        return;
    }
    PutInline();
    FlushText();
    document_.insertSpace();
}

void DocumentListener::PutTab() {
    PutInline();
    FlushText();
    document_.insertTab();
    flow_.afterTextCharacter = false;
}

void DocumentListener::PutLineBreak() {
    PutInline();
    FlushText();
    document_.insertLineBreak();
    flow_.afterTextCharacter = false;
}

void DocumentListener::PutInline() {
    if (!flow_.paragraphOpen) OpenParagraph();
    if (flow_.spanOpen && flow_.spanAttributes == attributes_) return;
    CloseSpan();
    document_.openSpan(SpanProperties(attributes_));
    flow_.spanOpen = true;
    flow_.spanAttributes = attributes_;
}

void DocumentListener::FlushText() {
    if (run_.empty()) return;
    document_.insertText(librevenge::RVNGString(run_.c_str()));
    run_.clear();
}

void DocumentListener::OpenParagraph() {
    document_.openParagraph(ParagraphProperties(format_));
    flow_.paragraphOpen = true;
    flow_.anyParagraph = true;
    flow_.afterTextCharacter = false;
    flow_.absorbBreak = false;
}

void DocumentListener::CloseSpan() {
    if (!flow_.spanOpen) return;
    FlushText();
    document_.closeSpan();
    flow_.spanOpen = false;
}

void DocumentListener::CloseParagraph() {
    if (!flow_.paragraphOpen) return;
    CloseSpan();
    document_.closeParagraph();
    flow_.paragraphOpen = false;
    flow_.afterTextCharacter = false;
    flow_.afterCr = false;
}

bool DocumentListener::Within(RegionShape shape) const {
    for (const Region& region : regions_) {
        if (region.shape == shape) return true;
    }
    return false;
}

// A region that starts inside a paragraph is a footnote there; one that
// starts between paragraphs is a section of its own. A note cannot hold
// another note, and libodfgen cannot nest sections it leaves out, so a
// region inside one of the kind stays flat: its text goes on where it is.
void DocumentListener::OpenRegion() {
    const librevenge::RVNGPropertyList none;
    const RegionShape shape = flow_.paragraphOpen ? RegionShape::kFootnote : RegionShape::kSection;
    if (Within(RegionShape::kFootnote) ||
        (shape == RegionShape::kSection && Within(RegionShape::kSection))) {
        regions_.push_back({RegionShape::kFlat, attributes_, {}});
    } else if (shape == RegionShape::kFootnote) {
        CloseSpan();
        flow_.afterCr = false;
        document_.openFootnote(none);
        regions_.push_back({RegionShape::kFootnote, attributes_, flow_});
        flow_ = Flow{};
    } else {
        document_.openSection(none);
        regions_.push_back({RegionShape::kSection, attributes_, {}});
    }
}

// The filter puts the attributes of before the region back without
// reporting them; so does the listener.
void DocumentListener::CloseRegion() {
    const Region region = regions_.back();
    regions_.pop_back();
    switch (region.shape) {
        case RegionShape::kFootnote:
            if (!flow_.anyParagraph) OpenParagraph();  // a note body holds a paragraph
            CloseParagraph();
            document_.closeFootnote();
            flow_ = region.outerFlow;
            break;
        case RegionShape::kSection:
            CloseParagraph();
            document_.closeSection();
            flow_.absorbBreak = true;  // the paragraph end reported after the region's end
            break;
        case RegionShape::kFlat:
            break;
    }
    attributes_ = region.attributesBefore;
}

}  // namespace convert

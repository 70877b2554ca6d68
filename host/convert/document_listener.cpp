#include "host/convert/document_listener.h"

#include <utility>

#include "host/driver/attribute_codes.h"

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

librevenge::RVNGPropertyList EveryPage() {
    librevenge::RVNGPropertyList properties;
    properties.insert("librevenge:occurrence", "all");
    return properties;
}

}  // namespace

DocumentListener::DocumentListener(librevenge::RVNGTextInterface& document,
                                   const CodePage& codePage, RunningRegionOf runningRegionOf)
    : document_(document), codePage_(codePage), runningRegionOf_(std::move(runningRegionOf)) {}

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
    TakePendingRegion(false);
    while (!regions_.empty()) CloseRegion();
    CloseParagraph();
    WriteRunningText();
    document_.closePageSpan();
    document_.endDocument();
    finished_ = true;
}

void DocumentListener::ChunkStart() {
    attributes_.reset();
}

void DocumentListener::Char(uint16_t code) {
    if (!Ready()) return;
    TakePendingRegion(false);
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
    TakePendingRegion(false);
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

// The filter reports one fixed height; the documents carry no font sizes. The
// height closes the reports that start a chunk, which state what is in force
// right after the break before it.
void DocumentListener::CharHeight(uint16_t) {
    if (!Ready()) return;
    TakePendingRegion(false);
    if (!flow_.paragraphOpen) startFormat_ = format_;
}

void DocumentListener::TabStop(const TabStopRecord& tab) {
    if (!Ready()) return;
    TakePendingRegion(false);
    if (collectingTabs_) pendingTabs_.push_back({tab.tabType, tab.alignChar, tab.position});
}

// A blank line cannot show its own group's settings: between its two breaks
// the report made as its (empty) text starts and the one made at its
// terminator cannot be told apart, so it keeps the format in force when it
// began, and its own "CF" spacing is lost.
int16_t DocumentListener::Break(uint16_t code, uint16_t) {
    if (!Ready()) return 0;
    TakePendingRegion(false);
    if (code == kBreakDocument) {
        Finish();
        return 0;
    }
    if (code != kBreakParagraph) return 0;
    if (!regions_.empty() && regions_.back().orphaned) {
        CloseRegion();  // this break ends the region's paragraph
        flow_.absorbBreak = false;
    } else if (!flow_.paragraphOpen && std::exchange(flow_.absorbBreak, false)) {
        // the break of a running head's or foot's paragraph
    } else {
        if (!flow_.paragraphOpen) OpenParagraph(startFormat_);
        CloseParagraph();
    }
    startFormat_ = format_;
    return 1;
}

// The document has a single section, which is the page span opened by Ready.
void DocumentListener::SectionStart(int32_t, int32_t, int32_t) {
    if (Ready()) TakePendingRegion(false);
}

void DocumentListener::LineSpacing(int32_t a, int32_t spacing, int32_t, int32_t) {
    if (!Ready()) return;
    TakePendingRegion(false);
    if (a == kLineSpacingKind) format_.lineSpacing = spacing;
}

// Whether the region is a note or running text shows with the next call.
void DocumentListener::RegionStart(uint32_t, int32_t offset, int32_t) {
    if (!Ready()) return;
    TakePendingRegion(false);
    pendingRegion_ = offset;
}

// One region at a time is open in the filter: once one ends, any the
// listener still holds (a region that another replaced) is forgotten there,
// and its paragraph's break will end it.
void DocumentListener::RegionEnd(uint32_t, int32_t) {
    if (!Ready()) return;
    TakePendingRegion(false);
    if (regions_.empty()) return;
    CloseRegion();
    for (Region& region : regions_) region.orphaned = true;
}

void DocumentListener::Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    if (!Ready()) return;
    TakePendingRegion(StartsInlineRegion(kind, v1, v2));
    switch (kind) {
        case kPropertyAttribute:
            if (driver::IsAttributeCode(v1)) attributes_.set(static_cast<size_t>(v1), v2 != 0);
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

// A note cannot hold another note, and a head or foot holds no note, so a
// region inside another stays flat: its text goes on where it is.
void DocumentListener::TakePendingRegion(bool allAttributesOff) {
    if (!pendingRegion_) return;
    const int32_t offset = *std::exchange(pendingRegion_, std::nullopt);
    if (!regions_.empty()) return OpenFlat(allAttributesOff);
    if (allAttributesOff) return OpenNote();
    const RunningRegion running =
        runningRegionOf_ ? runningRegionOf_(offset) : RunningRegion::kNone;
    switch (running) {
        case RunningRegion::kHead:
            return OpenRunningText(RegionShape::kHead);
        case RunningRegion::kFoot:
            return OpenRunningText(RegionShape::kFoot);
        case RunningRegion::kNone:
            return OpenNote();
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
    Write(Written::Op::kSpace);
}

void DocumentListener::PutTab() {
    PutInline();
    FlushText();
    Write(Written::Op::kTab);
    flow_.afterTextCharacter = false;
}

void DocumentListener::PutLineBreak() {
    PutInline();
    FlushText();
    Write(Written::Op::kLineBreak);
    flow_.afterTextCharacter = false;
}

void DocumentListener::PutInline() {
    if (!flow_.paragraphOpen) OpenParagraph(format_);
    if (flow_.spanOpen && flow_.spanAttributes == attributes_) return;
    CloseSpan();
    Write(Written::Op::kOpenSpan, SpanProperties(attributes_));
    flow_.spanOpen = true;
    flow_.spanAttributes = attributes_;
}

void DocumentListener::FlushText() {
    if (run_.empty()) return;
    Write(Written::Op::kText, {}, std::move(run_));
    run_.clear();
}

void DocumentListener::OpenParagraph(const ParagraphFormat& format) {
    if (flow_.writing == nullptr && !NoteOpen()) {
        WriteRunningText();
        running_.pageSpanUsed = true;
    }
    Write(Written::Op::kOpenParagraph, ParagraphProperties(format));
    flow_.paragraphOpen = true;
    flow_.anyParagraph = true;
    flow_.afterTextCharacter = false;
    flow_.absorbBreak = false;
}

void DocumentListener::CloseSpan() {
    if (!flow_.spanOpen) return;
    FlushText();
    Write(Written::Op::kCloseSpan);
    flow_.spanOpen = false;
}

void DocumentListener::CloseParagraph() {
    if (!flow_.paragraphOpen) return;
    CloseSpan();
    Write(Written::Op::kCloseParagraph);
    flow_.paragraphOpen = false;
    flow_.afterTextCharacter = false;
    flow_.afterCr = false;
}

void DocumentListener::Write(Written::Op op, librevenge::RVNGPropertyList properties,
                             std::string text) {
    if (flow_.writing != nullptr) {
        flow_.writing->push_back({op, std::move(properties), std::move(text)});
        return;
    }
    switch (op) {
        case Written::Op::kOpenParagraph:
            return document_.openParagraph(properties);
        case Written::Op::kCloseParagraph:
            return document_.closeParagraph();
        case Written::Op::kOpenSpan:
            return document_.openSpan(properties);
        case Written::Op::kCloseSpan:
            return document_.closeSpan();
        case Written::Op::kText:
            return document_.insertText(librevenge::RVNGString(text.c_str()));
        case Written::Op::kSpace:
            return document_.insertSpace();
        case Written::Op::kTab:
            return document_.insertTab();
        case Written::Op::kLineBreak:
            return document_.insertLineBreak();
    }
}

// The head and foot go into the page span before its first paragraph. One
// that is read after body text has begun (after a "*R" line in the body)
// starts a page span of its own, which keeps the other of the two.
void DocumentListener::WriteRunningText() {
    if (!running_.headPending && !running_.footPending) return;
    const librevenge::RVNGPropertyList none;
    if (running_.pageSpanUsed) {
        document_.closePageSpan();
        document_.openPageSpan(none);
        running_.pageSpanUsed = false;
    }
    Flow body = std::exchange(flow_, Flow{});
    const auto replay = [&](const Writing& writing) {
        for (const Written& call : writing) Write(call.op, call.properties, call.text);
    };
    if (!running_.head.empty()) {
        document_.openHeader(EveryPage());
        replay(running_.head);
        document_.closeHeader();
    }
    if (!running_.foot.empty()) {
        document_.openFooter(EveryPage());
        replay(running_.foot);
        document_.closeFooter();
    }
    flow_ = body;
    running_.headPending = running_.footPending = false;
}

bool DocumentListener::NoteOpen() const {
    for (const Region& region : regions_) {
        if (region.shape == RegionShape::kNote) return true;
    }
    return false;
}

// The note's reference is content of the paragraph it stands in.
void DocumentListener::OpenNote() {
    if (!flow_.paragraphOpen) OpenParagraph(format_);
    CloseSpan();
    flow_.afterCr = false;
    document_.openFootnote(librevenge::RVNGPropertyList());
    regions_.push_back({RegionShape::kNote, true, attributes_, flow_, nullptr});
    flow_ = Flow{};
}

void DocumentListener::OpenRunningText(RegionShape shape) {
    CloseParagraph();
    regions_.push_back({shape, false, attributes_, flow_, std::make_unique<Writing>()});
    flow_ = Flow{};
    flow_.writing = regions_.back().writing.get();
}

void DocumentListener::OpenFlat(bool isInline) {
    regions_.push_back({RegionShape::kFlat, isInline, attributes_, {}, nullptr});
}

// The filter puts the attributes of before an inline region back without
// reporting them; so does the listener. After a region of the parser's, the
// attributes stay as reported.
void DocumentListener::CloseRegion() {
    Region region = std::move(regions_.back());
    regions_.pop_back();
    switch (region.shape) {
        case RegionShape::kNote:
            if (!flow_.anyParagraph) OpenParagraph(format_);  // a note body holds a paragraph
            CloseParagraph();
            document_.closeFootnote();
            flow_ = region.outerFlow;
            break;
        case RegionShape::kHead:
        case RegionShape::kFoot: {
            CloseParagraph();
            const bool head = region.shape == RegionShape::kHead;
            Writing& text = head ? running_.head : running_.foot;
            bool& pending = head ? running_.headPending : running_.footPending;
            if (!pending) text.clear();  // written already: this one replaces it
            text.insert(text.end(), region.writing->begin(), region.writing->end());
            pending = true;
            flow_ = region.outerFlow;
            flow_.absorbBreak = true;  // the break reported after the region's end
            break;
        }
        case RegionShape::kFlat:
            break;
    }
    if (region.inline_) attributes_ = region.attributesBefore;
}

}  // namespace convert

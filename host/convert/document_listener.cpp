#include "host/convert/document_listener.h"

#include <utility>

#include "manuscript_filter.h"

namespace convert {
namespace {

constexpr uint16_t kTab = 0x09;
constexpr uint16_t kLineFeed = 0x0A;
constexpr uint16_t kCarriageReturn = 0x0D;
constexpr uint16_t kSpace = 0x20;

// What the special characters stand for.
constexpr std::string_view kSoftHyphen = "\u00AD";
constexpr std::string_view kNonBreakingHyphen = "\u2011";

librevenge::RVNGPropertyList EveryPage() {
    librevenge::RVNGPropertyList properties;
    properties.insert("librevenge:occurrence", "all");
    return properties;
}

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
    WriteRunningText();
    document_.closePageSpan();
    document_.endDocument();
    finished_ = true;
}

void DocumentListener::Ended(const DocumentEnd&) {
    Finish();
}

void DocumentListener::Attributes(const AttributeSet& attributes) {
    attributes_ = attributes;
}

void DocumentListener::Format(const ParagraphFormat& format) {
    format_ = format;
}

// The chunk's first reports state what is in force right after the break
// before it.
void DocumentListener::ChunkStart() {
    if (!Ready()) return;
    if (!flow_.paragraphOpen) startFormat_ = format_;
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
            undefined_ += codePage_.Undefined(code);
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

// A blank line cannot show its own group's settings: between its two breaks
// the report made as its (empty) text starts and the one made at its
// terminator cannot be told apart, so it keeps the format in force when it
// began, and its own "CF" spacing is lost.
void DocumentListener::ParagraphEnd() {
    if (!Ready()) return;
    if (!flow_.paragraphOpen) OpenParagraph(startFormat_);
    CloseParagraph();
    startFormat_ = format_;
}

void DocumentListener::NoteStart() {
    if (Ready() && regions_.empty()) OpenNote();
}

void DocumentListener::RunningStart(RunningRegion which) {
    if (!Ready() || !regions_.empty()) return;
    OpenRunningText(which == RunningRegion::kHead ? RegionShape::kHead : RegionShape::kFoot);
}

// A region's end is where the paragraph after it begins.
void DocumentListener::NoteEnd() {
    if (!Ready() || regions_.empty()) return;
    CloseRegion();
    startFormat_ = format_;
}

void DocumentListener::RunningEnd() {
    NoteEnd();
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
    regions_.push_back({RegionShape::kNote, flow_, nullptr});
    flow_ = Flow{};
}

void DocumentListener::OpenRunningText(RegionShape shape) {
    CloseParagraph();
    regions_.push_back({shape, flow_, std::make_unique<Writing>()});
    flow_ = Flow{};
    flow_.writing = regions_.back().writing.get();
}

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
            break;
        }
    }
}

}  // namespace convert

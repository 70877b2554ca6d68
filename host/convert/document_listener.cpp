#include "host/convert/document_listener.h"

#include <algorithm>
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

bool SameFormat(const ParagraphFormat& a, const ParagraphFormat& b) {
    return a.leftMargin == b.leftMargin && a.firstIndent == b.firstIndent &&
           a.alignment == b.alignment && a.lineSpacing == b.lineSpacing &&
           std::equal(a.tabs.begin(), a.tabs.end(), b.tabs.begin(), b.tabs.end(),
                      [](const TabStop& x, const TabStop& y) {
                          return x.type == y.type && x.alignChar == y.alignChar &&
                                 x.position == y.position;
                      });
}

}  // namespace

DocumentListener::DocumentListener(librevenge::RVNGTextInterface& document,
                                   const CodePage& codePage, DirectText* direct)
    : document_(document),
      direct_(direct),
      properties_(direct == nullptr || direct->ReadsProperties()),
      codePage_(codePage) {}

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

// Text characters, and single spaces after them, go into the run of text
// in one go; a character with a layout meaning ends it.
void DocumentListener::Text(std::span<const uint16_t> codes) {
    if (!Ready()) return;
    const auto inRun = [](uint16_t code, bool afterText) {
        return code != kTab && code != kCarriageReturn && code != kLineFeed &&
               (code != kSpace || afterText);
    };
    for (size_t i = 0; i < codes.size();) {
        if (!inRun(codes[i], flow_.afterTextCharacter)) {
            PutLayout(codes[i++]);
            continue;
        }
        bool afterText = flow_.afterTextCharacter;
        PutInline();
        flow_.afterCr = false;
        // Room for the longest character each; what is not used is cut off.
        const size_t held = run_.size();
        run_.resize(held + 4 * (codes.size() - i));
        char* out = run_.data() + held;
        for (; i < codes.size() && inRun(codes[i], afterText); ++i) {
            const uint16_t code = codes[i];
            afterText = code != kSpace;
            if (afterText) undefined_ += codePage_.Undefined(code);
            out = codePage_.DecodeInto(out, code);
        }
        run_.resize(static_cast<size_t>(out - run_.data()));
        flow_.afterTextCharacter = afterText;
    }
}

void DocumentListener::PutLayout(uint16_t code) {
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
        default:
            PutSpace();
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
    Write(Op::kSpace);
}

void DocumentListener::PutTab() {
    PutInline();
    FlushText();
    Write(Op::kTab);
    flow_.afterTextCharacter = false;
}

void DocumentListener::PutLineBreak() {
    PutInline();
    FlushText();
    Write(Op::kLineBreak);
    flow_.afterTextCharacter = false;
}

void DocumentListener::PutInline() {
    if (!flow_.paragraphOpen) OpenParagraph(format_);
    if (flow_.spanOpen && flow_.spanAttributes == attributes_) return;
    CloseSpan();
    WriteSpan(attributes_);
    flow_.spanOpen = true;
    flow_.spanAttributes = attributes_;
}

void DocumentListener::FlushText() {
    if (run_.empty()) return;
    WriteText(run_);
    run_.clear();
}

void DocumentListener::OpenParagraph(const ParagraphFormat& format) {
    if (flow_.writing == nullptr && !NoteOpen()) {
        WriteRunningText();
        running_.pageSpanUsed = true;
    }
    WriteParagraph(format);
    flow_.paragraphOpen = true;
    flow_.anyParagraph = true;
    flow_.afterTextCharacter = false;
}

void DocumentListener::CloseSpan() {
    if (!flow_.spanOpen) return;
    FlushText();
    Write(Op::kCloseSpan);
    flow_.spanOpen = false;
}

void DocumentListener::CloseParagraph() {
    if (!flow_.paragraphOpen) return;
    CloseSpan();
    Write(Op::kCloseParagraph);
    flow_.paragraphOpen = false;
    flow_.afterTextCharacter = false;
    flow_.afterCr = false;
}

void DocumentListener::Writing::AddParagraph(const ParagraphFormat& format) {
    if (formats_.empty() || !SameFormat(formats_.back(), format)) formats_.push_back(format);
    calls_.push_back({Op::kOpenParagraph, static_cast<uint32_t>(formats_.size() - 1)});
}

void DocumentListener::Writing::AddText(std::string_view text) {
    calls_.push_back(
        {Op::kText, static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size())});
    text_ += text;
}

void DocumentListener::Writing::Append(const Writing& other) {
    for (const Call& call : other.calls_) {
        switch (call.op) {
            case Op::kOpenParagraph:
                AddParagraph(other.format(call));
                break;
            case Op::kText:
                AddText(other.text(call));
                break;
            default:
                calls_.push_back(call);
        }
    }
}

void DocumentListener::Write(Op op) {
    if (flow_.writing != nullptr) return flow_.writing->Add(op);
    switch (op) {
        case Op::kCloseParagraph:
            return document_.closeParagraph();
        case Op::kCloseSpan:
            return document_.closeSpan();
        case Op::kSpace:
            return document_.insertSpace();
        case Op::kTab:
            return document_.insertTab();
        case Op::kLineBreak:
            return document_.insertLineBreak();
        case Op::kOpenParagraph:
        case Op::kOpenSpan:
        case Op::kText:
            return;  // made by the calls below, with what they take
    }
}

void DocumentListener::WriteParagraph(const ParagraphFormat& format) {
    if (flow_.writing != nullptr) return flow_.writing->AddParagraph(format);
    if (!properties_) return document_.openParagraph(librevenge::RVNGPropertyList());
    // A document has few formats: each one's properties are made once (a
    // damaged one with very many makes them again after a while).
    std::string key;
    const auto add = [&key](int32_t value) {
        key.append(reinterpret_cast<const char*>(&value), 4);
    };
    for (int32_t value :
         {format.leftMargin, format.firstIndent, format.alignment, format.lineSpacing})
        add(value);
    for (const TabStop& tab : format.tabs) {
        add(tab.type);
        add(tab.alignChar);
        add(tab.position);
    }
    if (paragraphProperties_.size() >= DirectText::kHeldFormats) paragraphProperties_.clear();
    auto [held, made] = paragraphProperties_.try_emplace(std::move(key));
    if (made) held->second = ParagraphProperties(format);
    if (direct_ != nullptr) return direct_->OpenParagraphOf(held->first, held->second);
    document_.openParagraph(held->second);
}

void DocumentListener::WriteSpan(const AttributeSet& attributes) {
    if (flow_.writing != nullptr) return flow_.writing->AddSpan(attributes);
    if (!properties_) return document_.openSpan(librevenge::RVNGPropertyList());
    auto [span, made] = spanProperties_.try_emplace(attributes.to_ulong());
    if (made) span->second = SpanProperties(attributes);
    if (direct_ != nullptr) return direct_->OpenSpanOf(attributes.to_ulong(), span->second);
    document_.openSpan(span->second);
}

void DocumentListener::WriteText(const std::string& text) {
    if (flow_.writing != nullptr) return flow_.writing->AddText(text);
    if (direct_ != nullptr) return direct_->InsertUtf8(text);
    document_.insertText(librevenge::RVNGString(text.c_str()));
}

void DocumentListener::Replay(const Writing& writing) {
    for (const Writing::Call& call : writing.calls()) {
        switch (call.op) {
            case Op::kOpenParagraph:
                WriteParagraph(writing.format(call));
                break;
            case Op::kOpenSpan:
                WriteSpan(AttributeSet(call.size));
                break;
            case Op::kText:
                WriteText(std::string(writing.text(call)));
                break;
            default:
                Write(call.op);
        }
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
    if (!running_.head.empty()) {
        document_.openHeader(EveryPage());
        Replay(running_.head);
        document_.closeHeader();
    }
    if (!running_.foot.empty()) {
        document_.openFooter(EveryPage());
        Replay(running_.foot);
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
            text.Append(*region.writing);
            pending = true;
            flow_ = region.outerFlow;
            break;
        }
    }
}

}  // namespace convert

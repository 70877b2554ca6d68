#include "host/convert/page_formatter.h"

#include <string>
#include <utility>

#include "host/convert/fixed_pitch.h"

namespace convert {

PageFormatter::PageFormatter(librevenge::RVNGTextInterface& target, OutputSettings settings)
    : target_(target), settings_(std::move(settings)) {}

void PageFormatter::setDocumentMetaData(const librevenge::RVNGPropertyList& properties) {
    Flush();
    librevenge::RVNGPropertyList meta(properties);
    const DocumentOrigin& origin = settings_.origin;
    if (!origin.fileName.empty()) meta.insert("dc:title", DocumentTitle(origin).c_str());
    const std::string date = CreationDate(origin);
    if (!date.empty()) meta.insert("meta:creation-date", date.c_str());
    meta.insert("dc:description", DocumentDescription(origin).c_str());
    meta.insert("meta:generator", GeneratorName().c_str());
    target_.setDocumentMetaData(meta);
}

// Every page span has the paper: one opened for a head or foot read after
// the body began keeps it.
void PageFormatter::openPageSpan(const librevenge::RVNGPropertyList& properties) {
    Flush();
    librevenge::RVNGPropertyList page(properties);
    const PageSize size = PageSizeOf(settings_.paper);
    page.insert("fo:page-width", size.width, librevenge::RVNG_INCH);
    page.insert("fo:page-height", size.height, librevenge::RVNG_INCH);
    for (const char* side :
         {"fo:margin-top", "fo:margin-bottom", "fo:margin-left", "fo:margin-right"}) {
        page.insert(side, size.margin, librevenge::RVNG_INCH);
    }
    page.insert("style:print-orientation", "portrait");
    target_.openPageSpan(page);
}

void PageFormatter::Hold(Op op, const librevenge::RVNGPropertyList* properties,
                         const librevenge::RVNGString* text) {
    if (held_.empty() && op != Op::kOpenParagraph) return Pass(op, properties, text, false);
    Held call{op, 0, 0};
    if (properties) {
        call.properties = properties_.size();
        properties_.push_back(*properties);
    }
    if (text) {
        call.text = texts_.size();
        texts_.push_back(*text);
    }
    held_.push_back(call);
    if (op == Op::kOpenParagraph) ++heldParagraphs_;
    if (op == Op::kCloseParagraph && --heldParagraphs_ <= 0) Flush();
}

void PageFormatter::Flush() {
    if (held_.empty()) return;
    // Each held paragraph's own text, a note's text going to the note's
    // paragraphs, scanned for the fixed-pitch rule.
    std::vector<FixedPitchScan>& paragraphs = scans_;
    std::vector<size_t>& open = openScans_;
    paragraphs.clear();
    open.clear();
    for (const Held& call : held_) {
        if (call.op == Op::kOpenParagraph) {
            open.push_back(paragraphs.size());
            paragraphs.emplace_back();
            continue;
        }
        if (open.empty()) continue;
        FixedPitchScan& scan = paragraphs[open.back()];
        switch (call.op) {
            case Op::kCloseParagraph:
                open.pop_back();
                break;
            case Op::kText:
                scan.Feed({texts_[call.text].cstr(), texts_[call.text].size()});
                break;
            case Op::kSpace:
                scan.Feed(" ");
                break;
            case Op::kTab:
                scan.Feed("\t");
                break;
            case Op::kLineBreak:
                scan.Feed("\n");
                break;
            default:
                break;
        }
    }
    // Passing a call never comes back here: the held calls stay where they
    // are until all are through, and their room is kept for the next ones.
    heldParagraphs_ = 0;
    size_t paragraph = 0;
    for (const Held& call : held_) {
        const bool opening = call.op == Op::kOpenParagraph || call.op == Op::kOpenSpan ||
                             call.op == Op::kOpenFootnote;
        const bool fixedPitch = call.op == Op::kOpenParagraph && paragraphs[paragraph++].found();
        Pass(call.op, opening ? &properties_[call.properties] : nullptr,
             call.op == Op::kText ? &texts_[call.text] : nullptr, fixedPitch);
    }
    held_.clear();
    properties_.clear();
    texts_.clear();
}

void PageFormatter::Pass(Op op, const librevenge::RVNGPropertyList* properties,
                         const librevenge::RVNGString* text, bool fixedPitch) {
    switch (op) {
        case Op::kOpenParagraph:
            place_.fixedPitch.push_back(fixedPitch);
            return target_.openParagraph(*properties);
        case Op::kCloseParagraph:
            if (!place_.fixedPitch.empty()) place_.fixedPitch.pop_back();
            return target_.closeParagraph();
        case Op::kOpenSpan: {
            // The serif at the body's size is the default paragraph style's
            // (odf_page_styles.h): a span says only how it differs, which
            // keeps the automatic styles few.
            if (place_.notes == 0 && (place_.fixedPitch.empty() || !place_.fixedPitch.back()))
                return target_.openSpan(*properties);
            librevenge::RVNGPropertyList span(*properties);
            if (!place_.fixedPitch.empty() && place_.fixedPitch.back())
                span.insert("style:font-name", kFixedPitchFace);
            if (place_.notes > 0) span.insert("fo:font-size", kNotePoints, librevenge::RVNG_POINT);
            return target_.openSpan(span);
        }
        case Op::kCloseSpan:
            return target_.closeSpan();
        case Op::kText:
            return target_.insertText(*text);
        case Op::kSpace:
            return target_.insertSpace();
        case Op::kTab:
            return target_.insertTab();
        case Op::kLineBreak:
            return target_.insertLineBreak();
        case Op::kOpenFootnote:
            ++place_.notes;
            return target_.openFootnote(*properties);
        case Op::kCloseFootnote:
            if (place_.notes > 0) --place_.notes;
            return target_.closeFootnote();
    }
}

}  // namespace convert

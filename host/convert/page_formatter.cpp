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

void PageFormatter::Hold(Op op, const librevenge::RVNGPropertyList& properties,
                         const librevenge::RVNGString& text) {
    if (held_.empty() && op != Op::kOpenParagraph) {
        Pass({op, properties, text}, false);
        return;
    }
    held_.push_back({op, properties, text});
    if (op == Op::kOpenParagraph) ++heldParagraphs_;
    if (op == Op::kCloseParagraph && --heldParagraphs_ <= 0) Flush();
}

void PageFormatter::Flush() {
    if (held_.empty()) return;
    // Each held paragraph's own text, a note's text going to the note's
    // paragraphs.
    std::vector<std::string> texts;
    std::vector<size_t> open;
    for (const Held& call : held_) {
        switch (call.op) {
            case Op::kOpenParagraph:
                open.push_back(texts.size());
                texts.emplace_back();
                break;
            case Op::kCloseParagraph:
                if (!open.empty()) open.pop_back();
                break;
            case Op::kText:
                if (!open.empty()) texts[open.back()] += call.text.cstr();
                break;
            case Op::kSpace:
                if (!open.empty()) texts[open.back()] += ' ';
                break;
            case Op::kTab:
                if (!open.empty()) texts[open.back()] += '\t';
                break;
            case Op::kLineBreak:
                if (!open.empty()) texts[open.back()] += '\n';
                break;
            default:
                break;
        }
    }
    std::vector<Held> held = std::exchange(held_, {});
    heldParagraphs_ = 0;
    size_t paragraph = 0;
    for (const Held& call : held) {
        const bool fixedPitch =
            call.op == Op::kOpenParagraph && LaidOutForFixedPitch(texts[paragraph++]);
        Pass(call, fixedPitch);
    }
}

void PageFormatter::Pass(const Held& call, bool fixedPitch) {
    switch (call.op) {
        case Op::kOpenParagraph:
            place_.fixedPitch.push_back(fixedPitch);
            return target_.openParagraph(call.properties);
        case Op::kCloseParagraph:
            if (!place_.fixedPitch.empty()) place_.fixedPitch.pop_back();
            return target_.closeParagraph();
        case Op::kOpenSpan: {
            librevenge::RVNGPropertyList span(call.properties);
            const bool fixed = !place_.fixedPitch.empty() && place_.fixedPitch.back();
            span.insert("style:font-name", fixed ? kFixedPitchFace : kSerifFace);
            if (place_.notes > 0) {
                span.insert("fo:font-size", kNotePoints, librevenge::RVNG_POINT);
            } else if (span["fo:font-size"] == nullptr) {
                span.insert("fo:font-size", kBodyPoints, librevenge::RVNG_POINT);
            }
            return target_.openSpan(span);
        }
        case Op::kCloseSpan:
            return target_.closeSpan();
        case Op::kText:
            return target_.insertText(call.text);
        case Op::kSpace:
            return target_.insertSpace();
        case Op::kTab:
            return target_.insertTab();
        case Op::kLineBreak:
            return target_.insertLineBreak();
        case Op::kOpenFootnote:
            ++place_.notes;
            return target_.openFootnote(call.properties);
        case Op::kCloseFootnote:
            if (place_.notes > 0) --place_.notes;
            return target_.closeFootnote();
    }
}

}  // namespace convert

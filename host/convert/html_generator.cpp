#include "host/convert/html_generator.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/convert/markup_escaping.h"

namespace convert {
namespace {

// Text lines the width of a letter page's text, in a serif face at the
// size a document prints in; the paragraphs' own indents measure from the
// body's left edge. Text keeps its spaces and wraps; the default tab stops
// are half an inch apart, as in the ODT.
constexpr double kTextWidth = 6.5;  // inches
// Wider tab layouts widen the text, up to this and no further for a stop
// beyond it (a damaged document's): there the pieces flow as text in any
// window narrower than the layout.
constexpr double kWidestText = 10.0;
constexpr double kPagePadding = 0.5;
// What room a narrow page leaves the last piece of a tab layout, beyond its
// stop, before the pieces flow as text.
constexpr double kLastPieceRoom = 1.0;

constexpr const char* kPageRules =
    "html{background:#fff;color:#000}\n"
    "body{margin:0 auto;font-family:\"Liberation Serif\",\"Times New "
    "Roman\",serif;font-size:12pt;line-height:1.15}\n"
    "p{margin:0;white-space:pre-wrap;tab-size:0.5in;overflow-wrap:break-word}\n"
    "header{margin-bottom:1.15em}\n"
    "footer{margin-top:1.15em}\n"
    "sup.ref{line-height:0}\n"
    "sup.ref a,.note>a{text-decoration:none}\n"
    ".notes{margin-top:1.15em;border-top:1px solid #888;padding-top:0.5em}\n"
    ".note{display:flex;gap:0.5em}\n"
    ".note-body{flex:1;min-width:0}\n"
    "@media "
    "print{body{padding:0!important;max-width:none!important}a{color:inherit;text-decoration:none}"
    ".notes{border-top-color:#000}}\n"
    "@page{margin:1in}\n";

std::string Inches(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4fin", value);
    return text;
}

std::string NoteId(size_t number) {
    return "note-" + std::to_string(number);
}

std::string ReferenceId(size_t number) {
    return "ref-" + std::to_string(number);
}

}  // namespace

HtmlGenerator::HtmlGenerator(std::string title) : title_(std::move(title)) {
    flows_.push_back({&body_, std::nullopt, -1});
}

void HtmlGenerator::setDocumentMetaData(const librevenge::RVNGPropertyList& properties) {
    if (const librevenge::RVNGProperty* language = properties["dc:language"]) {
        language_ = language->getStr().cstr();
    }
    if (title_.empty()) {
        if (const librevenge::RVNGProperty* title = properties["dc:title"]) {
            title_ = title->getStr().cstr();
        }
    }
}

void HtmlGenerator::OpenFlow(std::string& out) {
    flows_.push_back({&out, std::nullopt, -1});
}

void HtmlGenerator::CloseFlow() {
    if (flows_.size() < 2) return;  // the body stays
    WriteParagraph(Current());
    flows_.pop_back();
}

html::Paragraph& HtmlGenerator::OpenParagraph() {
    Flow& flow = Current();
    if (!flow.paragraph) openParagraph({});
    return *flow.paragraph;
}

void HtmlGenerator::openParagraph(const librevenge::RVNGPropertyList& properties) {
    Flow& flow = Current();
    WriteParagraph(flow);
    flow.paragraph.emplace();
    flow.paragraph->format = html::ParagraphStyleOf(properties);
    flow.paragraph->className =
        paragraphClasses_.For(html::ParagraphDeclarations(flow.paragraph->format));
}

void HtmlGenerator::closeParagraph() {
    WriteParagraph(Current());
}

void HtmlGenerator::WriteParagraph(Flow& flow) {
    if (!flow.paragraph) return;
    const html::RenderedParagraph rendered =
        html::RenderParagraph(*flow.paragraph, spans_, widthClasses_);
    *flow.out += rendered.html;
    tabReach_ = std::max(tabReach_, rendered.tabReach);
    flow.paragraph.reset();
}

void HtmlGenerator::openSpan(const librevenge::RVNGPropertyList& properties) {
    const html::SpanStyle format = html::SpanStyleOf(properties);
    if (format.declarations.empty() && format.underline.empty()) {
        Current().span = -1;  // plain text needs no element
        return;
    }
    html::SpanClass span;
    span.name = spanClasses_.For(format.declarations);
    if (!format.underline.empty()) span.underlineName = underlineClasses_.For(format.underline);
    span.wordsOnly = format.wordsOnly;
    const auto same = [&](const html::SpanClass& other) {
        return other.name == span.name && other.underlineName == span.underlineName &&
               other.wordsOnly == span.wordsOnly;
    };
    auto found = std::find_if(spans_.begin(), spans_.end(), same);
    if (found == spans_.end()) found = spans_.insert(spans_.end(), span);
    Current().span = static_cast<int>(found - spans_.begin());
}

void HtmlGenerator::closeSpan() {
    Current().span = -1;
}

void HtmlGenerator::AddRun(html::Run::Kind kind, std::string text) {
    html::Paragraph& paragraph = OpenParagraph();
    const int span = Current().span;
    // Text of one span goes on in the same run.
    if (kind == html::Run::Kind::kText && !paragraph.runs.empty()) {
        html::Run& last = paragraph.runs.back();
        if (last.kind == kind && last.span == span) {
            last.text += text;
            return;
        }
    }
    paragraph.runs.push_back({kind, std::move(text), span});
}

void HtmlGenerator::insertTab() {
    AddRun(html::Run::Kind::kTab, {});
}

void HtmlGenerator::insertSpace() {
    AddRun(html::Run::Kind::kText, " ");
}

void HtmlGenerator::insertText(const librevenge::RVNGString& text) {
    AddRun(html::Run::Kind::kText, text.cstr());
}

void HtmlGenerator::insertLineBreak() {
    AddRun(html::Run::Kind::kLineBreak, {});
}

// The reference goes where the note was made; the note's own paragraphs go
// to the list of notes.
void HtmlGenerator::openFootnote(const librevenge::RVNGPropertyList&) {
    const size_t number = notes_.size() + 1;
    AddRun(html::Run::Kind::kMarkup, "<sup class=\"ref\"><a id=\"" + ReferenceId(number) +
                                         "\" href=\"#" + NoteId(number) + "\">" +
                                         std::to_string(number) + "</a></sup>");
    notes_.emplace_back();
    OpenFlow(notes_.back());
}

void HtmlGenerator::closeFootnote() {
    CloseFlow();
}

void HtmlGenerator::endDocument() {
    while (flows_.size() > 1) CloseFlow();
    WriteParagraph(Current());

    std::string& page = page_;
    page = "<!DOCTYPE html>\n<html";
    if (!language_.empty()) {
        page += " lang=\"";
        AppendEscaped(page, language_, Markup::kHtmlText);
        page += '"';
    }
    page +=
        ">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
        "<title>";
    AppendEscaped(page, title_.empty() ? "Untitled" : title_, Markup::kHtmlText);
    page += "</title>\n<style>\n";
    page += kPageRules;
    page += "body{padding:" + Inches(kPagePadding) + ";max-width:" +
            Inches(std::clamp(tabReach_ + kLastPieceRoom, kTextWidth, kWidestText)) + "}\n";
    page += paragraphClasses_.Rules() + spanClasses_.Rules() + underlineClasses_.Rules() +
            widthClasses_.Rules();
    if (tabReach_ > 0) page += html::TabRules(tabReach_ + kLastPieceRoom + 2 * kPagePadding);
    page += "</style>\n</head>\n<body>\n";
    if (!header_.empty()) page += "<header>\n" + header_ + "</header>\n";
    page += "<main>\n" + body_ + "</main>\n";
    if (!notes_.empty()) {
        page += "<section class=\"notes\">\n";
        for (size_t i = 0; i < notes_.size(); ++i) {
            const size_t number = i + 1;
            page += "<div class=\"note\" id=\"" + NoteId(number) + "\"><a href=\"#" +
                    ReferenceId(number) + "\">" + std::to_string(number) +
                    "</a><div class=\"note-body\">\n" + notes_[i] + "</div></div>\n";
        }
        page += "</section>\n";
    }
    if (!footer_.empty()) page += "<footer>\n" + footer_ + "</footer>\n";
    page += "</body>\n</html>\n";
}

}  // namespace convert

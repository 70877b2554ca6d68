#include "host/convert/html_generator.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/convert/markup_escaping.h"

namespace convert {
namespace {

// Text lines the width of the paper's column, in a serif face at the size
// a document prints in; the paragraphs' own indents measure from the body's
// left edge. Text keeps its spaces and wraps; the default tab stops are half
// an inch apart, as in the ODT.
// Wider tab layouts widen the text, up to this and no further for a stop
// beyond it (a damaged document's): such a paragraph scrolls sideways.
constexpr double kWidestText = 10.0;
constexpr double kPagePadding = 0.5;
// The room a page keeps beyond the furthest stop of its tab layouts.
constexpr double kLastPieceRoom = 1.0;

constexpr const char* kPageRules =
    "html{background:#fff;color:#000}\n"
    "body{margin:0 auto;font-family:\"Liberation Serif\",\"Times New Roman\",Times,serif;"
    "line-height:1.15}\n"
    "p{margin:0;white-space:pre-wrap;tab-size:0.5in;overflow-wrap:break-word}\n"
    ".fixed{font-family:\"Liberation Mono\",\"DejaVu Sans Mono\",\"Courier New\",monospace}\n"
    "sub,sup{font-size:58%;line-height:0}\n"
    "header{margin-bottom:1.15em;padding-bottom:0.5em;border-bottom:1px solid #ccc}\n"
    "footer{margin-top:1.15em;padding-top:0.5em;border-top:1px solid #ccc}\n"
    "sup.ref a,.note>a{text-decoration:none}\n"
    ".notes{margin-top:1.15em;border-top:1px solid #888;padding-top:0.5em;font-size:10pt}\n"
    ".note{display:flex;gap:0.5em}\n"
    ".note-body{flex:1;min-width:0}\n"
    "@media print{body{padding:0!important;max-width:none!important}"
    "a{color:inherit;text-decoration:none}.notes{border-top-color:#000}"
    "header{margin-bottom:0.2in;padding:0;border:0}footer{margin-top:0.2in;padding:0;border:0}}\n";

std::string Inches(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4fin", value);
    return text;
}

std::string Points(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fpt", value);
    return text;
}

std::string NoteId(size_t number) {
    return "note-" + std::to_string(number);
}

std::string ReferenceId(size_t number) {
    return "ref-" + std::to_string(number);
}

}  // namespace

HtmlGenerator::HtmlGenerator(const OutputSettings& settings)
    : title_(settings.origin.fileName.empty() ? settings.origin.placeholder
                                              : DocumentTitle(settings.origin)),
      description_(DocumentDescription(settings.origin)),
      paper_(settings.paper) {
    flows_.emplace_back(&body_);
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
    flows_.emplace_back(&out);
}

void HtmlGenerator::CloseFlow() {
    if (flows_.size() < 2) return;  // the body stays
    WriteParagraph(Current());
    flows_.pop_back();
}

html::Paragraph& HtmlGenerator::OpenParagraph() {
    Flow& flow = Current();
    if (!flow.open) openParagraph({});
    return flow.paragraph;
}

html::Paragraph& HtmlGenerator::StartParagraph(Flow& flow) {
    WriteParagraph(flow);
    flow.open = true;
    html::Paragraph& paragraph = flow.paragraph;
    paragraph.runs.clear();
    paragraph.text.clear();
    paragraph.markup.clear();
    return paragraph;
}

void HtmlGenerator::openParagraph(const librevenge::RVNGPropertyList& properties) {
    StartParagraph(Current()).format = html::ParagraphStyleOf(properties);
}

void HtmlGenerator::OpenParagraphOf(std::string_view key,
                                    const librevenge::RVNGPropertyList& properties) {
    // A damaged document with very many formats makes them again after a while.
    if (formatsByKey_.size() >= DirectText::kHeldFormats) formatsByKey_.clear();
    auto [held, made] = formatsByKey_.try_emplace(std::string(key));
    if (made) held->second = html::ParagraphStyleOf(properties);
    StartParagraph(Current()).format = held->second;
}

void HtmlGenerator::OpenSpanOf(uint64_t key, const librevenge::RVNGPropertyList& properties) {
    const auto held = spansByKey_.find(key);
    if (held != spansByKey_.end()) {
        Current().span = held->second;
        return;
    }
    openSpan(properties);
    spansByKey_.emplace(key, Current().span);
}

void HtmlGenerator::closeParagraph() {
    WriteParagraph(Current());
}

void HtmlGenerator::WriteParagraph(Flow& flow) {
    if (!flow.open) return;
    const html::ParagraphRendering rendered =
        html::RenderParagraph(flow.paragraph, spans_, classes_, *flow.out, lines_);
    if (flow.out == &body_) bodySpill_.Take(body_);
    if (flow.out == &header_) headerSpill_.Take(header_);
    tabReach_ = std::max(tabReach_, rendered.tabReach);
    tabbed_ = tabbed_ || rendered.tabbed;
    flow.open = false;
}

void HtmlGenerator::openSpan(const librevenge::RVNGPropertyList& properties) {
    html::SpanStyle style = html::SpanStyleOf(properties);
    if (style == html::SpanStyle{}) {
        Current().span = -1;  // plain text needs no element
        return;
    }
    std::string underlineName;
    if (!style.underline.empty() && style.underline != "solid") {
        underlineName = underlineClasses_.For("text-decoration-style:" + style.underline);
    }
    const auto same = [&](const html::SpanClass& other) {
        return other.style == style && other.underlineName == underlineName;
    };
    auto found = std::find_if(spans_.begin(), spans_.end(), same);
    if (found == spans_.end())
        found = spans_.emplace(spans_.end(), std::move(style), std::move(underlineName));
    Current().span = static_cast<int>(found - spans_.begin());
}

void HtmlGenerator::closeSpan() {
    Current().span = -1;
}

void HtmlGenerator::AddRun(html::Run::Kind kind, std::string_view text) {
    html::Paragraph& paragraph = OpenParagraph();
    const int span = Current().span;
    // Text of one span goes on in the same run.
    if (kind == html::Run::Kind::kText && !paragraph.runs.empty()) {
        html::Run& last = paragraph.runs.back();
        if (last.kind == kind && last.span == span) {
            paragraph.text += text;
            last.size += text.size();
            return;
        }
    }
    switch (kind) {
        case html::Run::Kind::kText:
            break;
        case html::Run::Kind::kTab:
            text = "\t";
            break;
        case html::Run::Kind::kLineBreak:
            text = "\n";
            break;
        case html::Run::Kind::kMarkup:
            paragraph.runs.push_back({kind, paragraph.markup.size(), text.size(), span});
            paragraph.markup += text;
            return;
    }
    paragraph.runs.push_back({kind, paragraph.text.size(), text.size(), span});
    paragraph.text += text;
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

void HtmlGenerator::InsertUtf8(std::string_view text) {
    AddRun(html::Run::Kind::kText, text);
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
        "<meta name=\"generator\" content=\"";
    AppendEscaped(page, GeneratorName(), Markup::kHtmlText);
    page += "\"/>\n<meta name=\"description\" content=\"";
    AppendEscaped(page, description_, Markup::kHtmlText);
    page += "\"/>\n<title>";
    AppendEscaped(page, title_.empty() ? "Untitled" : title_, Markup::kHtmlText);
    page += "</title>\n<style>\n";
    page += kPageRules;
    const PageSize paper = PageSizeOf(paper_);
    const double column = paper.width - 2 * paper.margin;
    page += "body{font-size:" + Points(kBodyPoints) + "}\n";
    page += "@page{size:" + Inches(paper.width) + " " + Inches(paper.height) +
            ";margin:" + Inches(paper.margin) + "}\n";
    page += "body{padding:" + Inches(kPagePadding) + ";max-width:" +
            Inches(std::clamp(tabReach_ + kLastPieceRoom, column, std::max(column, kWidestText))) +
            "}\n";
    page += classes_.paragraphs.Rules() + underlineClasses_.Rules() + classes_.widths.Rules();
    if (tabbed_) page += html::TabRules();
    page += "</style>\n</head>\n<body>\n";
    std::string& tail = tail_;
    if (!notes_.empty()) {
        tail += "<section class=\"notes\">\n";
        for (size_t i = 0; i < notes_.size(); ++i) {
            const size_t number = i + 1;
            tail += "<div class=\"note\" id=\"" + NoteId(number) + "\"><a href=\"#" +
                    ReferenceId(number) + "\">" + std::to_string(number) +
                    "</a><div class=\"note-body\">\n" + notes_[i] + "</div></div>\n";
        }
        tail += "</section>\n";
    }
    if (!footer_.empty()) tail += "<footer>\n" + footer_ + "</footer>\n";
    if (tabbed_) tail += "<script>" + html::TabScript() + "</script>\n";
    tail += "</body>\n</html>\n";
}

bool HtmlGenerator::WritePage(OutputSink& sink) const {
    bool ok = sink.Write(page_);
    if (headerSpill_.any() || !header_.empty()) {
        ok = ok && sink.Write("<header>\n") && headerSpill_.CopyTo(sink) && sink.Write(header_) &&
             sink.Write("</header>\n");
    }
    return ok && sink.Write("<main>\n") && bodySpill_.CopyTo(sink) && sink.Write(body_) &&
           sink.Write("</main>\n") && sink.Write(tail_);
}

std::string HtmlGenerator::page() const {
    std::string bytes;
    StringSink sink(bytes);
    WritePage(sink);
    return bytes;
}

}  // namespace convert

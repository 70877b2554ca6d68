// HTML pages of the generator: made from librevenge calls, and read back.
#pragma once

#include <functional>
#include <string>

#include "host/convert/html_generator.h"
#include "host/convert/text_formatting.h"

namespace convert_test {

// Calls between the start of the page span and its end.
using PageCalls = std::function<void(librevenge::RVNGTextInterface&)>;

// title: the input's file name; settings' own when empty.
inline std::string PageOf(const PageCalls& calls, const std::string& title = "page",
                          convert::OutputSettings settings = {}) {
    if (!title.empty()) settings.origin.fileName = title;
    convert::HtmlGenerator generator(settings);
    const librevenge::RVNGPropertyList none;
    generator.setDocumentMetaData(none);
    generator.startDocument(none);
    generator.openPageSpan(none);
    calls(generator);
    generator.closePageSpan();
    generator.endDocument();
    return generator.page();
}

// A paragraph of the given format, as the listener opens one.
inline void Paragraph(librevenge::RVNGTextInterface& document, const std::string& text,
                      const convert::ParagraphFormat& format = {}) {
    document.openParagraph(convert::ParagraphProperties(format));
    if (!text.empty()) document.insertText(text.c_str());
    document.closeParagraph();
}

// Text in a span of the given attribute codes.
inline void SpanText(librevenge::RVNGTextInterface& document, const std::string& text,
                     std::initializer_list<int> codes = {}) {
    convert::AttributeSet attributes;
    for (int code : codes) attributes.set(static_cast<size_t>(code));
    document.openSpan(convert::SpanProperties(attributes));
    document.insertText(text.c_str());
    document.closeSpan();
}

// A body of two paragraphs, the second with a note, framed by a running
// head and foot, which come first as the listener sends them.
inline void FramedBody(librevenge::RVNGTextInterface& document) {
    document.openHeader({});
    Paragraph(document, "Running head");
    document.closeHeader();
    document.openFooter({});
    Paragraph(document, "Running foot");
    document.closeFooter();
    Paragraph(document, "Body first");
    document.openParagraph({});
    document.insertText("Body last");
    document.openFootnote({});
    Paragraph(document, "The note");
    document.closeFootnote();
    document.closeParagraph();
}

// The declarations of ".name{...}" in the page's style sheet, or "".
inline std::string RuleOf(const std::string& page, const std::string& name) {
    const std::string opening = "\n." + name + "{";
    const size_t start = page.find(opening);
    if (name.empty() || start == std::string::npos) return "";
    const size_t body = start + opening.size();
    return page.substr(body, page.find('}', body) - body);
}

}  // namespace convert_test

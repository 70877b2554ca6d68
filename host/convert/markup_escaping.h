// Text in markup: the one table that says how each character that needs care
// is written in HTML text (and HTML attribute values), XML text and XML
// attribute values.
#pragma once

#include <string>
#include <string_view>

namespace convert {

enum class Markup { kHtmlText, kXmlText, kXmlAttribute };

// Appends text (UTF-8) to out as the context needs it. HTML: &, <, >, " and '
// as references; controls other than tab and line feed, which no HTML text may
// hold (C0, CR, DEL and U+0080 to U+009F), as U+FFFD. XML: &, < and > as
// references, in attribute values the quote, tab, line feed and CR too, in
// text CR alone (a raw CR is read back as LF); other C0 controls, which XML
// forbids, dropped.
void AppendEscaped(std::string& out, std::string_view text, Markup context);

}  // namespace convert

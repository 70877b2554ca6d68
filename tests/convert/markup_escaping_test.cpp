// Markup escaping: each character that needs care, as each context writes
// it. HTML text also serves the HTML attribute values (both quotes escaped).
#include "host/convert/markup_escaping.h"

#include <gtest/gtest.h>

namespace {

using convert::Markup;

TEST(MarkupEscaping, EachContextWritesEachCharacterAsItsColumnSays) {
    const struct {
        const char* what;
        std::string text;
        const char* html;
        const char* xmlText;
        const char* xmlAttribute;
    } cases[] = {
        {"plain text", "Caf\u00E9 \u00A7 1", "Caf\u00E9 \u00A7 1", "Caf\u00E9 \u00A7 1",
         "Caf\u00E9 \u00A7 1"},
        {"markup characters", "a&b<c>d", "a&amp;b&lt;c&gt;d", "a&amp;b&lt;c&gt;d",
         "a&amp;b&lt;c&gt;d"},
        {"references stay text", "&amp;", "&amp;amp;", "&amp;amp;", "&amp;amp;"},
        {"double quote", "\"", "&quot;", "\"", "&quot;"},
        {"apostrophe", "'", "&#39;", "'", "'"},
        {"tab", "a\tb", "a\tb", "a\tb", "a&#9;b"},
        {"line feed", "a\nb", "a\nb", "a\nb", "a&#10;b"},
        {"carriage return", "a\rb", "a\uFFFDb", "a&#13;b", "a&#13;b"},
        {"NUL", std::string("a\0b", 3), "a\uFFFDb", "ab", "ab"},
        {"other C0 controls", "\x01\x1B\x1F", "\uFFFD\uFFFD\uFFFD", "", ""},
        {"DEL", "a\x7F", "a\uFFFD", "a\x7F", "a\x7F"},
        {"C1 controls", "\u0080\u0085\u009F", "\uFFFD\uFFFD\uFFFD", "\u0080\u0085\u009F",
         "\u0080\u0085\u009F"},
        {"just past the C1 controls", "\u00A0\u00BF\u0100", "\u00A0\u00BF\u0100",
         "\u00A0\u00BF\u0100", "\u00A0\u00BF\u0100"},
        // Not UTF-8 (a file name can be any bytes): a lone 0xC2 is no C1
        // control and the character after it is kept.
        {"lone 0xC2", "\xC2<\xC2", "\xC2&lt;\xC2", "\xC2&lt;\xC2", "\xC2&lt;\xC2"},
    };
    for (const auto& c : cases) {
        for (const auto& [context, expected] :
             {std::pair{Markup::kHtmlText, c.html}, std::pair{Markup::kXmlText, c.xmlText},
              std::pair{Markup::kXmlAttribute, c.xmlAttribute}}) {
            std::string out = "kept:";
            convert::AppendEscaped(out, c.text, context);
            EXPECT_EQ(out, std::string("kept:") + expected)
                << c.what << " in context " << static_cast<int>(context);
        }
    }
}

}  // namespace

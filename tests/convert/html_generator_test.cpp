// The HTML generator against librevenge calls as the listener makes them,
// each page parsed back with libxml2: the page's frame, the text as it was
// written, the classes and their properties, the notes and their links, the
// running head and foot, and pages whole whatever the calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "html_page.h"
#include "parsed_output.h"
#include "routine_script.h"

namespace convert_test {
namespace {

using librevenge::RVNGTextInterface;

// Checks a page twice, by parsing it and by IsWellFormed, and prints the page if either fails. The
// result is null when parsing fails, so callers assert on it before they query it.
std::unique_ptr<ParsedXml> Parsed(const std::string& page) {
    std::string error;
    std::unique_ptr<ParsedXml> parsed = ParsedXml::Parse(page, true, error);
    EXPECT_TRUE(parsed) << error << "\n" << page;
    EXPECT_TRUE(IsWellFormed(convert::OutputFormat::kHtml, page)) << page;
    return parsed;
}

TEST(HtmlGenerator, WritesOneStandalonePage) {
    const std::string page = PageOf([](RVNGTextInterface& d) { Paragraph(d, "Hello"); }, "a<b");
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html>\n", 0), 0u) << page;
    const std::unique_ptr<ParsedXml> html = Parsed(page);
    ASSERT_TRUE(html);
    EXPECT_EQ(html->One("/html/head/title"), "a<b");
    EXPECT_EQ(html->One("/html/head/meta/@charset"), "utf-8");
    EXPECT_EQ(html->One("count(/html/@lang)"), "0");
    EXPECT_EQ(html->One("count(//style)"), "1");
    EXPECT_EQ(html->One("count(//script | //link | //@src | //img | //iframe)"), "0");
    // A page with tabs has one script, its own, and still fetches nothing.
    const std::unique_ptr<ParsedXml> tabbed = Parsed(PageOf([](RVNGTextInterface& d) {
        d.openParagraph({});
        d.insertText("a");
        d.insertTab();
        d.insertText("b");
        d.closeParagraph();
    }));
    ASSERT_TRUE(tabbed);
    EXPECT_EQ(tabbed->One("count(//script)"), "1");
    EXPECT_EQ(tabbed->One("count(//script/@* | //link | //@src | //img | //iframe)"), "0");
    EXPECT_EQ(tabbed->One("count(//main/p)"), "1");
    EXPECT_EQ(html->One("//main/p"), "Hello");
    EXPECT_NE(html->One("//style").find("@media print"), std::string::npos);
}

// The string value of the body's only paragraph: text, spaces and tabs as
// they came, with nothing between elements.
// A long body waits for the style sheet in a file of its own, a long head
// too: the page has every paragraph once, in order, in its place.
TEST(HtmlGenerator, ALongBodyAndHeadComeBackWholeAndInOrder) {
    constexpr int kParagraphs = 30000;  // about 3 MB of markup each
    const auto name = [](const char* part, int i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s paragraph %05d, long enough to fill", part, i);
        return std::string(text);
    };
    const std::string page = PageOf([&](RVNGTextInterface& d) {
        const librevenge::RVNGPropertyList none;
        d.openHeader(none);
        for (int i = 0; i < kParagraphs; ++i) Paragraph(d, name("head", i));
        d.closeHeader();
        for (int i = 0; i < kParagraphs; ++i) Paragraph(d, name("body", i));
    });
    size_t at = page.find("<header>");
    ASSERT_NE(at, std::string::npos);
    for (const char* part : {"head", "body"}) {
        if (std::string(part) == "body") {
            EXPECT_LT(page.find("</header>"), page.find("<main>"));
            at = page.find("<main>");
        }
        for (int i = 0; i < kParagraphs; ++i) {
            const size_t next = page.find(name(part, i), at);
            ASSERT_NE(next, std::string::npos) << part << " " << i;
            at = next;
        }
    }
    EXPECT_LT(at, page.find("</main>"));
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

// The string value of the body's only paragraph: text, spaces and tabs as
// they came, with nothing between elements.
TEST(HtmlGenerator, KeepsTheTextExactlyAsWritten) {
    const struct {
        const char* name;
        PageCalls calls;
        const char* text;
    } cases[] = {
        {"spans meet without a space",
         [](RVNGTextInterface& d) {
             // The subscript and the italic comma each get an element, and white space written
             // between the elements would show up as a gap in "H2O, planned,".
             d.openParagraph({});
             SpanText(d, "H", {});
             SpanText(d, "2", {kSubscript});
             SpanText(d, "O, planned", {});
             SpanText(d, ",", {kItalic});
             d.closeParagraph();
         },
         "H2O, planned,"},
        {"spaces kept, leading and in runs",
         [](RVNGTextInterface& d) {
             d.openParagraph({});
             // Spaces arrive both as calls and inside text. Two calls lead the paragraph, and the
             // one in "a " with two more calls makes three before "b".
             d.insertSpace();
             d.insertSpace();
             d.insertText("a ");
             d.insertSpace();
             d.insertSpace();
             d.insertText("b");
             d.closeParagraph();
         },
         "  a   b"},
        {"markup characters escaped", [](RVNGTextInterface& d) { Paragraph(d, "<&\"'> &amp;"); },
         "<&\"'> &amp;"},
        {"tabs kept as tabs",
         [](RVNGTextInterface& d) {
             convert::ParagraphFormat format;
             // There is one stop for two tabs; both must come out as tab characters all the same.
             format.tabs = {{2, 0, 2880}};
             d.openParagraph(convert::ParagraphProperties(format));
             d.insertText("a");
             d.insertTab();
             d.insertText("b");
             d.insertTab();
             d.insertText("c");
             d.closeParagraph();
         },
         "a\tb\tc"},
        {"control characters replaced",
         [](RVNGTextInterface& d) {
             // The literal is split because "\x1bb" would be read as a single, longer hex escape.
             Paragraph(d,
                       "a\x01\x1b"
                       "b");
         },
         "a\uFFFD\uFFFDb"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<ParsedXml> html = Parsed(PageOf(c.calls));
        ASSERT_TRUE(html) << c.name;
        // Comparing the whole list also proves that main holds exactly one paragraph.
        EXPECT_EQ(html->All("//main/p"), std::vector<std::string>{c.text}) << c.name;
    }
}

TEST(HtmlGenerator, LineBreaksAndBlankParagraphsAreBrElements) {
    const std::unique_ptr<ParsedXml> html = Parsed(PageOf([](RVNGTextInterface& d) {
        d.openParagraph({});
        d.insertText("one");
        d.insertLineBreak();
        d.insertText("two");
        d.closeParagraph();
        Paragraph(d, "");
    }));
    ASSERT_TRUE(html);
    EXPECT_EQ(html->One("count(//main/p[1]/br)"), "1");
    // The only node before the break is the text "one", so the break stands between the two words.
    EXPECT_EQ(html->One("//main/p[1]/br/preceding-sibling::node()"), "one");
    // A blank paragraph holds a line break, which gives it one line's height.
    EXPECT_EQ(html->One("count(//main/p[2]/node())"), "1");
    EXPECT_EQ(html->One("count(//main/p[2]/br)"), "1");
}

TEST(HtmlGenerator, OneClassForEachParagraphFormatWithItsProperties) {
    // Lengths are in twentieths of a point, 1440 to the inch: 1440 becomes 1.0000in and -360
    // becomes -0.2500in. Alignment 4 is justify. Line spacing counts 240 to a line, so 480 is two
    // lines, written as 2.3000, which is 1.15 for each line.
    convert::ParagraphFormat quote;
    quote.leftMargin = 1440;
    quote.firstIndent = -360;
    quote.alignment = 4;
    quote.lineSpacing = 480;
    convert::ParagraphFormat centred;
    centred.alignment = 3;
    const std::string page = PageOf([&](RVNGTextInterface& d) {
        Paragraph(d, "first", quote);
        Paragraph(d, "title", centred);
        Paragraph(d, "second", quote);
    });
    const std::unique_ptr<ParsedXml> html = Parsed(page);
    ASSERT_TRUE(html);
    const std::string first = html->One("//p[.='first']/@class");
    // The first and third paragraphs share a format and so must share a class, even with a
    // different one between them.
    EXPECT_EQ(html->One("//p[.='second']/@class"), first);
    EXPECT_NE(html->One("//p[.='title']/@class"), first);
    EXPECT_EQ(RuleOf(page, first),
              "margin-left:1.0000in;text-indent:-0.2500in;text-align:justify;line-height:2.3000");
    // Only the alignment is looked for here, so further declarations in this rule would not fail
    // the test.
    EXPECT_NE(RuleOf(page, html->One("//p[.='title']/@class")).find("text-align:center"),
              std::string::npos);
}

// Each attribute as the element that carries it, outermost first; an
// underline other than a solid one by a class of its own.
TEST(HtmlGenerator, AttributesAsElements) {
    const struct {
        std::initializer_list<int> codes;
        const char* path;       // from the paragraph to the text's element
        const char* underline;  // the declarations of the <u>'s class, or ""
    } cases[] = {
        {{kBold}, "strong", ""},
        {{kItalic, kBold}, "strong/em", ""},
        {{kUnderline}, "u", ""},
        {{kDoubleUnderline}, "u", "text-decoration-style:double"},
        {{kDottedUnderline}, "u", "text-decoration-style:dotted"},
        {{kSubscript}, "sub", ""},
        {{kSuperscript}, "sup", ""},
        {{kStrikeThrough}, "s", ""},
        {{kStrikeThrough, kUnderline}, "u/s", ""},
        {{kStrikeThrough, kDoubleUnderline}, "u/s", "text-decoration-style:double"},
        {{kBold, kItalic, kUnderline, kStrikeThrough, kSuperscript}, "strong/em/u/s/sup", ""},
    };
    for (const auto& c : cases) {
        const std::string page = PageOf([&](RVNGTextInterface& d) {
            d.openParagraph({});
            SpanText(d, "two words", c.codes);
            d.closeParagraph();
        });
        const std::unique_ptr<ParsedXml> html = Parsed(page);
        ASSERT_TRUE(html) << c.path;
        const std::string path = "//main/p/" + std::string(c.path);
        EXPECT_EQ(html->One(path), "two words") << c.path;
        EXPECT_EQ(html->One("count(//main/p//*)"),
                  std::to_string(std::count(c.path, c.path + strlen(c.path), '/') + 1))
            << c.path;
        EXPECT_EQ(RuleOf(page, html->One("//main/p//u/@class")), c.underline) << c.path;
    }
    // Words only: each word in an underline of its own, the spaces outside.
    const std::unique_ptr<ParsedXml> words = Parsed(PageOf([](RVNGTextInterface& d) {
        d.openParagraph({});
        SpanText(d, " two  words ", {kWordUnderline, kBold});
        d.closeParagraph();
    }));
    ASSERT_TRUE(words);
    EXPECT_EQ(words->All("//main/p/strong/u"), (std::vector<std::string>{"two", "words"}));
    EXPECT_EQ(words->All("//main/p/strong/text()"), (std::vector<std::string>{" ", "  ", " "}));
}

// The page names what made it and what from, and prints on the paper.
TEST(HtmlGenerator, TellsItsOriginAndPrintsOnThePaper) {
    convert::OutputSettings a4;
    a4.paper = convert::Paper::kA4;
    a4.origin.fileName = "LETTER.MSC";
    a4.origin.codePage = "CP850";
    const struct {
        const char* name;
        convert::OutputSettings settings;
        const char* title;
        const char* description;
        const char* page;
    } cases[] = {
        {"a file on A4", a4, "LETTER",
         "Converted from LETTER.MSC, a Lotus Manuscript document, code page CP850",
         "@page{size:8.2677in 11.6929in;margin:0.9843in}"},
        {"nameless on Letter",
         {},
         "Untitled",
         "Converted from a Lotus Manuscript document, code page CP437",
         "@page{size:8.5000in 11.0000in;margin:1.0000in}"},
    };
    for (const auto& c : cases) {
        const std::string page =
            PageOf([](RVNGTextInterface& d) { Paragraph(d, "Hello"); }, "", c.settings);
        const std::unique_ptr<ParsedXml> html = Parsed(page);
        ASSERT_TRUE(html) << c.name;
        EXPECT_EQ(html->One("/html/head/title"), c.title) << c.name;
        EXPECT_EQ(html->One("//meta[@name='description']/@content"), c.description) << c.name;
        EXPECT_EQ(html->One("//meta[@name='generator']/@content").rfind("manuscript-convert ", 0),
                  0u)
            << c.name;
        EXPECT_NE(page.find(c.page), std::string::npos) << c.name;
    }
}

TEST(HtmlGenerator, NotesNumberedInOrderWithLinksBothWaysAndTheirOwnParagraphs) {
    // Both notes open in the middle of one paragraph, and the text goes on after each of them, so
    // the generator has to set the note's paragraphs aside while the body's stays open.
    const std::unique_ptr<ParsedXml> html = Parsed(PageOf([](RVNGTextInterface& d) {
        d.openParagraph({});
        d.insertText("First");
        d.openFootnote({});
        Paragraph(d, "Note one.");
        Paragraph(d, "Its second paragraph.");
        d.closeFootnote();
        d.insertText(" and second");
        d.openFootnote({});
        Paragraph(d, "Note two.");
        d.closeFootnote();
        d.insertText(".");
        d.closeParagraph();
    }));
    ASSERT_TRUE(html);
    // The reference numbers are part of the paragraph's text, and the notes' own paragraphs are
    // not.
    EXPECT_EQ(html->One("//main/p"), "First1 and second2.");
    EXPECT_EQ(html->All("//main//a"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(html->All("//*[@class='note']/*[@class='note-body']/p"),
              (std::vector<std::string>{"Note one.", "Its second paragraph.", "Note two."}));
    // The count shows that the second paragraph belongs to the first note and did not start
    // another.
    EXPECT_EQ(html->One("count(//*[@class='note'][1]/*[@class='note-body']/p)"), "2");
    for (const char* number : {"1", "2"}) {
        const std::string reference = "//main//a[.='" + std::string(number) + "']";
        // The href begins with a hash sign, which is dropped to get the id of the note.
        const std::string note = html->One(reference + "/@href").substr(1);
        EXPECT_EQ(html->One("//*[@class='note'][@id='" + note + "']/a"), number);
        // The link back leads to the id of the reference itself, so each pair closes a loop:
        // reference to note and note to reference.
        EXPECT_EQ(html->One("//*[@id='" + note + "']/a/@href"),
                  "#" + html->One(reference + "/@id"));
    }
}

TEST(HtmlGenerator, RunningHeadBeforeTheBodyAndRunningFootAfterIt) {
    // The foot is sent before the body but stands last on the page, so the generator has to hold
    // it back until the body and the notes are written.
    const std::unique_ptr<ParsedXml> html = Parsed(PageOf(FramedBody));
    ASSERT_TRUE(html);
    // The path reaches only direct children of the body's parts, so the note's paragraph, which
    // lies deeper, is missing from the list. The 1 after "Body last" is the note's reference.
    EXPECT_EQ(
        html->All("/html/body/*/p"),
        (std::vector<std::string>{"Running head", "Body first", "Body last1", "Running foot"}));
    EXPECT_EQ(html->One("count(/html/body/*[1][self::header])"), "1");
    EXPECT_EQ(html->One("count(/html/body/*[2][self::main])"), "1");
    EXPECT_EQ(html->One("count(/html/body/*[3][@class='notes'])"), "1");
    EXPECT_EQ(html->One("count(/html/body/*[last()][self::footer])"), "1");
    EXPECT_EQ(html->One("count(/html/body/header/p)"), "1");
    EXPECT_EQ(html->One("count(/html/body/footer/p)"), "1");
}

// Whatever comes, the page is whole and keeps the text: text outside any
// paragraph, spans and notes never closed, closes without opens.
TEST(HtmlGenerator, PageIsWholeForCallsOutOfOrder) {
    const PageCalls cases[] = {
        [](RVNGTextInterface& d) { d.insertText("loose"); },
        [](RVNGTextInterface& d) {
            // None of these has anything to close. They must be ignored and leave the text after
            // them intact.
            d.closeSpan();
            d.closeFootnote();
            d.closeHeader();
            d.closeParagraph();
            d.insertText("loose");
        },
        [](RVNGTextInterface& d) {
            // Paragraph, span, note and inner paragraph are all open when PageOf ends the page, so
            // the generator has to close them itself, innermost first.
            d.openParagraph({});
            d.openSpan(convert::SpanProperties(convert::AttributeSet().set(kBold)));
            d.insertText("loose");
            d.openFootnote({});
            d.openParagraph({});
            d.insertText("never closed");
        },
        [](RVNGTextInterface& d) {
            d.openHeader({});
            d.insertText("loose");
            // The foot opens while the head is still open and holds loose text, and the tab then
            // comes outside any paragraph.
            d.openFooter({});
            d.insertTab();
        },
    };
    // Parsed carries the main check, as an element left open or closed out of turn would make the
    // page ill-formed; the search then shows that no text was lost.
    for (const PageCalls& calls : cases) {
        const std::unique_ptr<ParsedXml> html = Parsed(PageOf(calls));
        ASSERT_TRUE(html);
        EXPECT_NE(html->One("/html/body").find("loose"), std::string::npos);
    }
}

}  // namespace
}  // namespace convert_test

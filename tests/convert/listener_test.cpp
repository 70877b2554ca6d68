// The listener against routine calls written by hand: what librevenge calls
// each small document gives, and that they stay balanced however the reports
// stop.
#include <gtest/gtest.h>

#include <random>

#include "decoded_script.h"
#include "host/convert/document_listener.h"
#include "recording_document.h"
#include "sample_document.h"

namespace convert_test {
namespace {

using convert::DocumentListener;

// Regions of the parser at these offsets are running text; at any other a
// note.
constexpr int32_t kHeadAt = 10;
constexpr int32_t kFootAt = 20;

// Any other offset, the default one of a script's region included, answers kNone and so makes a
// note.
convert::RunningRegion RunningRegionAt(int32_t offset) {
    return offset == kHeadAt   ? convert::RunningRegion::kHead
           : offset == kFootAt ? convert::RunningRegion::kFoot
                               : convert::RunningRegion::kNone;
}

// Plays the script through a decoder into a listener over a recording
// document, then finishes.
RecordingDocument Record(const Script& script) {
    RecordingDocument document;
    DocumentListener listener(document, Cp437());
    PlayDecoded(script, {&listener}, RunningRegionAt);
    listener.Finish();
    return document;
}

// Gives "" for a property that is absent, so the tests compare with "" to show that something was
// not set.
std::string Str(const RVNGPropertyList& properties, const char* key) {
    return properties[key] ? properties[key]->getStr().cstr() : "";
}

// Fails the test if the property is missing or is not in inches. The -999 is far from any expected
// length and only keeps the comparison after it from reading a null pointer.
double Inches(const RVNGPropertyList& properties, const char* key) {
    EXPECT_NE(properties[key], nullptr) << key;
    if (!properties[key]) return -999;
    EXPECT_EQ(properties[key]->getUnit(), librevenge::RVNG_INCH) << key;
    return properties[key]->getDouble();
}

// A percentage as a fraction: 1.5 is 150%.
double Fraction(const RVNGPropertyList& properties, const char* key) {
    EXPECT_NE(properties[key], nullptr) << key;
    // As in Inches, a value that no expectation matches.
    if (!properties[key]) return -999;
    EXPECT_EQ(properties[key]->getUnit(), librevenge::RVNG_PERCENT) << key;
    return properties[key]->getDouble();
}

struct InlineCase {
    const char* name;
    Script script;
    const char* calls;  // within the one paragraph
};

// In the expected calls <s> is a span, braces hold one insertText, and <sp/>, <tab/> and <br/> are
// calls of their own. The first space after a character stays in the text; a further one, or one
// at the start or after a tab, becomes <sp/>. CR LF is one break, but LF CR is two, so only an LF
// straight after a CR is swallowed. The unknown special leaves no trace: the text on both sides
// still goes out in one run.
TEST(DocumentListener, TextGoesOutInRunsWithSpacesTabsAndLineBreaksOfTheirOwn) {
    const InlineCase cases[] = {
        {"word", Script().Text("Hello"), "<s>{Hello}</s>"},
        {"one space stays text", Script().Text("a b"), "<s>{a b}</s>"},
        {"a run of spaces", Script().Text("a   b"), "<s>{a }<sp/><sp/>{b}</s>"},
        {"leading spaces", Script().Text("  x"), "<s><sp/><sp/>{x}</s>"},
        {"tab byte", Script().Text("a\tb"), "<s>{a}<tab/>{b}</s>"},
        {"space after a tab", Script().Text("a\t b"), "<s>{a}<tab/><sp/>{b}</s>"},
        {"tab special", Script().Text("a").Special(1).Text("b"), "<s>{a}<tab/>{b}</s>"},
        {"CR LF", Script().Text("a\r\nb"), "<s>{a}<br/>{b}</s>"},
        {"CR alone", Script().Text("a\rb"), "<s>{a}<br/>{b}</s>"},
        {"LF alone", Script().Text("a\nb"), "<s>{a}<br/>{b}</s>"},
        {"LF CR is two", Script().Text("a\n\rb"), "<s>{a}<br/><br/>{b}</s>"},
        {"CR LF LF is two", Script().Text("a\r\n\nb"), "<s>{a}<br/><br/>{b}</s>"},
        {"soft hyphen", Script().Text("a").Special(3).Text("b"), "<s>{a\u00ADb}</s>"},
        {"non-breaking hyphen", Script().Text("a").Special(6).Text("b"), "<s>{a\u2011b}</s>"},
        {"unknown special", Script().Text("a").Special(2).Text("b"), "<s>{ab}</s>"},
        {"code page byte", Script().Text("caf\x82"), "<s>{café}</s>"},
        {"DOS glyphs", Script().Text("\x14\x15\x03"), "<s>{¶§♥}</s>"},
    };
    for (const InlineCase& c : cases) {
        // The cases are const, so the script is copied before the paragraph's end and the
        // document's end are added.
        const RecordingDocument document = Record(Script(c.script).ParagraphEnd().DocumentEnd());
        EXPECT_EQ(document.calls, "<p>" + std::string(c.calls) + "</p>") << c.name;
        EXPECT_TRUE(document.Balanced()) << c.name;
    }
}

// An attribute report by itself writes nothing. A span is closed and a new one opened only when
// text arrives under a set that differs from that of the open span.
TEST(DocumentListener, BoldSpansOpenWhereTextComesWithTheAttributesInForce) {
    const RecordingDocument document = Record(Script::DocumentStart()
                                                  .Text("plain ")
                                                  .On(kBold)
                                                  .Text("bold")
                                                  .Off(kBold)
                                                  .Text(" plain")
                                                  .On(kItalic)
                                                  .Off(kItalic)  // no text: no span
                                                  .Text(".")
                                                  .ParagraphEnd()
                                                  .DocumentEnd());
    // Italic goes on and off again between " plain" and ".", and by the time the full stop arrives
    // the set is the same as before. Both therefore go out as one text in the third span.
    EXPECT_EQ(document.calls, "<p><s>{plain }</s><s>{bold}</s><s>{ plain.}</s></p>");
    ASSERT_EQ(document.spans.size(), 3u);
    EXPECT_EQ(Str(document.spans[0], "fo:font-weight"), "");
    EXPECT_EQ(Str(document.spans[1], "fo:font-weight"), "bold");
    EXPECT_EQ(Str(document.spans[2], "fo:font-weight"), "");
    EXPECT_EQ(Str(document.spans[2], "fo:font-style"), "");
}

TEST(DocumentListener, EachAttributeCodeHasItsLibreVengeProperties) {
    struct Case {
        // The code as the filter reports it. The properties beside it are the ones that must be
        // present; others in the span are not checked.
        int code;
        std::vector<std::pair<const char*, const char*>> properties;
    };
    // The plain, dotted and word underlines all have the type single and differ in style or mode,
    // so for these three the type alone would not tell them apart.
    const Case cases[] = {
        {kBold, {{"fo:font-weight", "bold"}}},
        {kItalic, {{"fo:font-style", "italic"}}},
        {kUnderline,
         {{"style:text-underline-type", "single"}, {"style:text-underline-style", "solid"}}},
        {kDoubleUnderline, {{"style:text-underline-type", "double"}}},
        {kDottedUnderline,
         {{"style:text-underline-type", "single"}, {"style:text-underline-style", "dotted"}}},
        {kSubscript, {{"style:text-position", "sub 58%"}}},
        {kSuperscript, {{"style:text-position", "super 58%"}}},
        {kStrikeThrough, {{"style:text-line-through-type", "single"}}},
        {kWordUnderline,
         {{"style:text-underline-type", "single"},
          {"style:text-underline-mode", "skip-white-space"}}},
    };
    for (const Case& c : cases) {
        // No attribute is reported off at the end, so the span must be closed by the paragraph's
        // end.
        const RecordingDocument document =
            Record(Script().On(c.code).Text("x").ParagraphEnd().DocumentEnd());
        ASSERT_EQ(document.spans.size(), 1u) << c.code;
        for (const auto& [key, value] : c.properties) {
            EXPECT_EQ(Str(document.spans[0], key), value) << "code " << c.code << " " << key;
        }
    }
    // Unknown codes change nothing.
    const RecordingDocument unknown = Record(Script().On(7).On(0).On(99).Text("x").ParagraphEnd());
    // The text still gets its span, but one without properties.
    ASSERT_EQ(unknown.spans.size(), 1u);
    EXPECT_TRUE(unknown.spans[0].empty()) << unknown.spans[0].getPropString().cstr();
}

// Some attribute changes are never reported; each chunk start reports every
// attribute in force, and the listener takes them as the whole set.
TEST(DocumentListener, EachChunkStartTakesTheAttributesAfresh) {
    RecordingDocument document;
    DocumentListener listener(document, Cp437());
    convert::ReportDecoder decoder({&listener}, true);
    decoder.BeginChunk();
    Script().On(kBold).On(kItalic).Text("a").PlayInto(decoder);
    EXPECT_EQ(decoder.Break(1, 0), 1);  // the chunk may end at a paragraph end
    decoder.BeginChunk();
    Script().On(kItalic).Text("b").PlayInto(decoder);
    EXPECT_EQ(decoder.Break(2, 0), 0);
    decoder.Finish(0);
    ASSERT_EQ(document.spans.size(), 2u);
    EXPECT_EQ(Str(document.spans[0], "fo:font-weight"), "bold");
    EXPECT_EQ(Str(document.spans[1], "fo:font-weight"), "");
    EXPECT_EQ(Str(document.spans[1], "fo:font-style"), "italic");
}

struct FormatCase {
    const char* name;
    Script script;
    // One entry for each paragraph opened, those inside notes included, in the order they open.
    std::vector<double> margins;  // fo:margin-left of each paragraph, in inches
};

// A paragraph takes the format in force at its first content; a blank one
// the format in force right after the break before it. The filter reports a
// paragraph's own settings as its text starts and resets them at its end.
TEST(DocumentListener, EachParagraphTakesTheFormatInForceWhereItBegins) {
    // The blank-line cases turn on what follows the break. In the third case 2880 is replaced by 0
    // before the blank line ends, and the paragraph takes 0. In the chunk-start case a CharHeight
    // report comes between 1440 and the reset, which marks 1440 as the format already in force, so
    // the blank line gets 1.0 inch.
    const FormatCase cases[] = {
        {"its own group's settings, reset at its end",
         Script::DocumentStart()
             .Indents(1440, 0)
             .Text("own")
             .Indents(0, 0)
             .ParagraphEnd()
             .Text("plain")
             .ParagraphEnd(),
         {1.0, 0.0}},
        {"a report after content waits for the next paragraph",
         Script::DocumentStart()
             .Text("a")
             .Indents(720, 0)
             .Text("b")
             .ParagraphEnd()
             .Text("c")
             .ParagraphEnd(),
         {0.0, 0.5}},
        {"a blank line keeps the format of after the break before it",
         Script::DocumentStart()
             .Indents(720, 0)
             .Text("a")
             .Indents(0, 0)
             .ParagraphEnd()
             .Indents(2880, 0)  // the blank line's own group: lost
             .Indents(0, 0)     // its terminator
             .ParagraphEnd()
             .Indents(1440, 0)
             .Text("b")
             .ParagraphEnd(),
         {0.5, 0.0, 1.0}},
        {"the first blank line takes the format of the document's start",
         Script::DocumentStart()
             .Indents(720, 0)
             .Indents(0, 0)
             .ParagraphEnd()
             .Text("x")
             .ParagraphEnd(),
         {0.0, 0.0}},
        {"a chunk start states the format after the break before it",
         Script::DocumentStart()
             .Text("a")
             .ParagraphEnd()
             .Indents(1440, 0)
             .Add([](auto& l) { l.CharHeight(24); })
             .Indents(0, 0)
             .ParagraphEnd(),
         {0.0, 1.0}},
        {"inside and after a note",
         Script::DocumentStart()
             .Text("a")
             .RegionStart()
             .AllOff()
             .Indents(720, 0)
             .Text("note")
             .RegionEnd()
             .Indents(0, 0)
             .Text("b")
             .ParagraphEnd()
             .Text("c")
             .ParagraphEnd(),
         {0.0, 0.5, 0.0}},
        {"a paragraph that begins after a note's end takes the format then",
         Script::DocumentStart()
             .Indents(360, 0)
             .Text("a")
             .RegionStart()
             .AllOff()
             .Indents(720, 0)
             .Text("note")
             .RegionEnd()
             .Indents(1440, 0)
             .ParagraphEnd()  // an in-text break
             .Text("b")
             .ParagraphEnd(),
         {0.25, 0.5, 1.0}},
    };
    for (const FormatCase& c : cases) {
        // Most of these scripts turn on the order of reports, so each is played exactly as written
        // and closed only by Finish.
        const RecordingDocument document = Record(c.script);
        // For the first note case the list is 0.0 for the paragraph holding the note, 0.5 for the
        // note's own and 0.0 for "c". The text "b" adds no entry, because it continues the
        // paragraph opened by "a".
        std::vector<double> margins;
        for (const RVNGPropertyList& paragraph : document.paragraphs)
            margins.push_back(Inches(paragraph, "fo:margin-left"));
        // Comparing doubles exactly is sound here, as 360, 720, 1440 and 2880 divided by 1440 all
        // have exact binary values.
        EXPECT_EQ(margins, c.margins) << c.name;
        EXPECT_TRUE(document.Balanced()) << c.name;
    }
}

TEST(DocumentListener, IndentsAndAlignmentOfAParagraph) {
    // The settings come before the first text, so they belong to this paragraph and not to the
    // next.
    const RecordingDocument document = Record(Script::DocumentStart()
                                                  .Indents(1440, 720)
                                                  .Align(3)
                                                  .Spacing(360)
                                                  .Text("one")
                                                  .ParagraphEnd()
                                                  .DocumentEnd());
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const RVNGPropertyList& one = document.paragraphs[0];
    // Measures arrive in twentieths of a point, 1440 to the inch, so 1440 gives 1.0 and 720 gives
    // 0.5.
    EXPECT_DOUBLE_EQ(Inches(one, "fo:margin-left"), 1.0);
    EXPECT_DOUBLE_EQ(Inches(one, "fo:text-indent"), 0.5);
    EXPECT_EQ(Str(one, "fo:text-align"), "center");
    // A line is 240, so 360 is one and a half lines.
    EXPECT_DOUBLE_EQ(Fraction(one, "fo:line-height"), 1.5);
}

TEST(DocumentListener, AlignmentCodesAndLineSpacing) {
    // Code 9 has no meaning here and falls back to left. Code 2 gives "end", not "right", which is
    // the value librevenge takes from ODF.
    const std::pair<int, const char*> alignments[] = {
        {1, "left"}, {2, "end"}, {3, "center"}, {4, "justify"}, {9, "left"}};
    for (const auto& [code, value] : alignments) {
        const RecordingDocument document = Record(Script().Align(code).Text("x").ParagraphEnd());
        EXPECT_EQ(Str(document.paragraphs.at(0), "fo:text-align"), value) << code;
    }
    // Values are divided by 240 without rounding, so 242 stays slightly above one line. Zero and
    // negative values cannot be a line height and give single spacing.
    const std::pair<int, double> spacings[] = {{240, 1.0},         {480, 2.0}, {360, 1.5},
                                               {242, 242 / 240.0}, {0, 1.0},   {-24, 1.0}};
    for (const auto& [value, lines] : spacings) {
        // Using at(0) makes a missing paragraph throw, which the test reports, where plain
        // indexing would read past the end.
        const RecordingDocument document = Record(Script().Spacing(value).Text("x").ParagraphEnd());
        EXPECT_DOUBLE_EQ(Fraction(document.paragraphs.at(0), "fo:line-height"), lines) << value;
    }
    // Only the report whose first value is 3 is a line spacing.
    const RecordingDocument other = Record(Script()
                                               .Spacing(480)
                                               .Add([](auto& l) { l.LineSpacing(4, 720, 0, 0); })
                                               .Text("x")
                                               .ParagraphEnd());
    EXPECT_DOUBLE_EQ(Fraction(other.paragraphs.at(0), "fo:line-height"), 2.0);
}

TEST(DocumentListener, TabStopsAreMeasuredFromTheLeftMargin) {
    // The filter's positions do not start at the margin. With a margin of 720 the stop at 1440
    // lies at 720 from it, which is 0.5 inch, and the one at 7200 lies at 6480, which is 4.5.
    // Kinds 1 to 4 are left, right, center and char, and only the last uses the second value, the
    // character to align on: 0x2E is a full stop and 0x2C a comma.
    const RecordingDocument document = Record(Script()
                                                  .Indents(720, 0)
                                                  .Tabs({{1, 0, 0, 1440},
                                                         {2, 0, 0, 2880},
                                                         {3, 0, 0, 4320},
                                                         {4, 0x2E, 0, 5760},
                                                         {4, 0x2C, 0, 7200}})
                                                  .Text("a\tb")
                                                  .ParagraphEnd()
                                                  .Tabs({})  // an empty list: default stops
                                                  .Text("c")
                                                  .ParagraphEnd());
    ASSERT_EQ(document.paragraphs.size(), 2u);
    const librevenge::RVNGPropertyListVector* tabs =
        document.paragraphs[0].child("style:tab-stops");
    // Asserted, as is the count, because the loop below reads through the pointer and indexes five
    // entries.
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 5u);
    const struct {
        const char* type;
        double position;
        const char* mark;
    } expected[] = {{"left", 0.5, ""},
                    {"right", 1.5, ""},
                    {"center", 2.5, ""},
                    {"char", 3.5, "."},
                    {"char", 4.5, ","}};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(Str((*tabs)[i], "style:type"), expected[i].type) << i;
        EXPECT_DOUBLE_EQ(Inches((*tabs)[i], "style:position"), expected[i].position) << i;
        // For the first three kinds the mark must be absent, which Str gives as "".
        EXPECT_EQ(Str((*tabs)[i], "style:char"), expected[i].mark) << i;
    }
    // An empty list must leave the property out altogether, and the stops of the paragraph before
    // must not carry over.
    EXPECT_EQ(document.paragraphs[1].child("style:tab-stops"), nullptr);
}

TEST(DocumentListener, EmptyParagraphsStayAsBlankLines) {
    // The second paragraph end follows the first with nothing between them. That makes a paragraph
    // with no span in it, and the text after it starts a third.
    const RecordingDocument document =
        Record(Script().Text("a").ParagraphEnd().ParagraphEnd().Text("b").ParagraphEnd());
    EXPECT_EQ(document.calls, "<p><s>{a}</s></p><p></p><p><s>{b}</s></p>");
}

TEST(DocumentListener, RegionInsideAParagraphIsAFootnoteThere) {
    const RecordingDocument document = Record(Script::DocumentStart()
                                                  .On(kBold)
                                                  .Text("See")
                                                  .RegionStart()
                                                  .AllOff()
                                                  .Text("first")
                                                  .ParagraphEnd()
                                                  .Text("second")
                                                  .RegionEnd()
                                                  .Text(" more")
                                                  .ParagraphEnd()
                                                  .DocumentEnd());
    // The paragraph stays open around the note, but its span does not: it closes before <fn>, and
    // a new one opens when text comes again. The note's last paragraph has no end of its own in
    // the script, so the end of the region closes it.
    EXPECT_EQ(document.calls,
              "<p><s>{See}</s><fn><p><s>{first}</s></p><p><s>{second}</s></p></fn>"
              "<s>{ more}</s></p>");
    EXPECT_TRUE(document.Balanced());
    // The filter restores the attributes of before the note without telling.
    ASSERT_EQ(document.spans.size(), 4u);
    EXPECT_EQ(Str(document.spans[1], "fo:font-weight"), "");
    // The script never switches bold on again, so the listener must save the set when the region
    // starts and put it back when it ends.
    EXPECT_EQ(Str(document.spans[3], "fo:font-weight"), "bold");
}

struct CallsCase {
    const char* name;
    Script script;
    // The whole document's calls, not just one paragraph's as in InlineCase.
    const char* calls;
};

// A note is anchored where its region starts, wherever that is; its
// reference is the first content of a paragraph that has none yet.
TEST(DocumentListener, ANoteAnywhereIsAFootnoteWhereItStarts) {
    const auto note = [](Script s) {
        return s.RegionStart().AllOff().Text("n").RegionEnd().Text("t").ParagraphEnd();
    };
    const CallsCase cases[] = {
        {"in the middle of text", note(Script::DocumentStart().Text("a")),
         "<p><s>{a}</s><fn><p><s>{n}</s></p></fn><s>{t}</s></p>"},
        {"at the very start of the text", note(Script::DocumentStart()),
         "<p><fn><p><s>{n}</s></p></fn><s>{t}</s></p>"},
        {"right after an in-text break", note(Script::DocumentStart().Text("a").ParagraphEnd()),
         "<p><s>{a}</s></p><p><fn><p><s>{n}</s></p></fn><s>{t}</s></p>"},
        {"after nothing but an attribute pair", note(Script::DocumentStart().On(kBold)),
         "<p><fn><p><s>{n}</s></p></fn><s>{t}</s></p>"},
    };
    for (const CallsCase& c : cases) {
        const RecordingDocument document = Record(Script(c.script).DocumentEnd());
        EXPECT_EQ(document.calls, c.calls) << c.name;
        EXPECT_TRUE(document.Balanced()) << c.name;
    }
}

// The break reported after a running head's or foot's end is its own.
TEST(DocumentListener, RunningHeadAndFootGoToThePageBeforeTheBody) {
    // The first case shows that the break after a head or foot leaves no <p></p> in the body. The
    // second head line joins the first in one <hd>, so the head cannot be sent until something
    // other than a head follows. A head after body text cannot change the page already begun:
    // <page> starts another, and the foot is sent again there, so the listener has to keep its
    // content. In a head a note has no footnote and its text runs on in the line, giving {Hnx}.
    const CallsCase cases[] = {
        {"a head and a foot before the body",
         Script::DocumentStart()
             .RegionStart(kHeadAt)
             .Text("H")
             .RegionEnd()
             .ParagraphEnd()
             .RegionStart(kFootAt)
             .Text("F")
             .RegionEnd()
             .ParagraphEnd()
             .Text("body")
             .ParagraphEnd(),
         "<hd><p><s>{H}</s></p></hd><ft><p><s>{F}</s></p></ft><p><s>{body}</s></p>"},
        {"two head lines make one head of two paragraphs",
         Script::DocumentStart()
             .RegionStart(kHeadAt)
             .Text("1")
             .RegionEnd()
             .ParagraphEnd()
             .RegionStart(kHeadAt)
             .Text("2")
             .RegionEnd()
             .ParagraphEnd()
             .Text("b")
             .ParagraphEnd(),
         "<hd><p><s>{1}</s></p><p><s>{2}</s></p></hd><p><s>{b}</s></p>"},
        {"a head after body text starts a page of its own and keeps the foot",
         Script::DocumentStart()
             .RegionStart(kFootAt)
             .Text("F")
             .RegionEnd()
             .ParagraphEnd()
             .Text("a")
             .ParagraphEnd()
             .RegionStart(kHeadAt)
             .Text("H")
             .RegionEnd()
             .ParagraphEnd()
             .Text("b")
             .ParagraphEnd(),
         "<ft><p><s>{F}</s></p></ft><p><s>{a}</s></p>"
         "<page><hd><p><s>{H}</s></p></hd><ft><p><s>{F}</s></p></ft><p><s>{b}</s></p>"},
        {"a note inside a head stays in its text; the head ends at its paragraph's break",
         Script::DocumentStart()
             .RegionStart(kHeadAt)
             .Text("H")
             .RegionStart()
             .AllOff()
             .Text("n")
             .RegionEnd()
             .Text("x")
             .ParagraphEnd()
             .Text("body")
             .ParagraphEnd(),
         "<hd><p><s>{Hnx}</s></p></hd><p><s>{body}</s></p>"},
        {"a head with no body after it", Script::DocumentStart().RegionStart(kHeadAt).Text("H"),
         "<hd><p><s>{H}</s></p></hd>"},
    };
    for (const CallsCase& c : cases) {
        const RecordingDocument document = Record(Script(c.script).DocumentEnd());
        EXPECT_EQ(document.calls, c.calls) << c.name;
        // The first fault is printed only when there is one, so an empty list is not indexed.
        EXPECT_TRUE(document.Balanced())
            << c.name << ": " << (document.faults.empty() ? "" : document.faults[0]);
    }
}

TEST(DocumentListener, NoEventsMakeNoDocument) {
    const RecordingDocument empty = Record(Script());
    EXPECT_EQ(empty.calls, "");
    EXPECT_TRUE(empty.Balanced());
}

// However the reports stop, the document is whole: every cut of a document
// with spans, a footnote and a section is balanced once finished.
TEST(DocumentListener, EveryCutOfADocumentIsBalanced) {
    // The head comes after body text and so forces a new page, and it has a paragraph end inside
    // its region. Cuts therefore also fall while a page is being changed and while a head or a
    // foot is still being gathered.
    const Script whole = Script::DocumentStart()
                             .Text("Intro")
                             .On(kBold)
                             .Text(" bold  \t")
                             .RegionStart()
                             .AllOff()
                             .Text("note\r\n")
                             .ParagraphEnd()
                             .On(kItalic)
                             .Text("more")
                             .RegionEnd()
                             .Text("tail")
                             .ParagraphEnd()
                             .RegionStart(kHeadAt)
                             .Text("region")
                             .ParagraphEnd()
                             .Text("x")
                             .RegionEnd()
                             .ParagraphEnd()
                             .RegionStart(kFootAt)
                             .Text("foot")
                             .RegionEnd()
                             .ParagraphEnd()
                             .Text("end")
                             .DocumentEnd();
    // Starts at 0, where nothing is reported, and includes the full size, where nothing is cut.
    for (size_t count = 0; count <= whole.size(); ++count) {
        // A prefix short of the whole lacks the document's end, so the balance rests on Finish
        // closing the open levels.
        const RecordingDocument document = Record(whole.Prefix(count));
        EXPECT_TRUE(document.Balanced()) << "cut after " << count << ": " << document.faults[0];
    }
}

// Reports in any order, with values no document gives, still make a whole
// document.
TEST(DocumentListener, RandomReportsMakeABalancedDocument) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        RecordingDocument document;
        DocumentListener writer(document, Cp437());
        convert::ReportDecoder listener({&writer}, true, RunningRegionAt);
        for (int call = 0; call < 400; ++call) {
            const int value = static_cast<int>(random() % 300) - 20;
            switch (random() % 10) {
                case 0:
                    listener.Break(static_cast<uint16_t>(random() % 4), 0);
                    break;
                case 1:
                    listener.RegionStart(MSF_REGION_KIND, value % 3 == 0 ? kHeadAt : value, 0);
                    break;
                case 2:
                    listener.RegionEnd(MSF_REGION_KIND, -1);
                    break;
                case 3:
                    listener.Property(static_cast<int32_t>(random() % 25), value % 16, value & 1,
                                      value);
                    break;
                case 4:
                    listener.SpecialChar(static_cast<uint16_t>(value));
                    break;
                case 5:
                    listener.TabStop({value % 6, value, 0, value * 10});
                    break;
                case 6:
                    listener.LineSpacing(3, value, 0, 0);
                    break;
                default:
                    listener.Char(static_cast<uint16_t>(value < 0 ? 0x20 : value));
                    break;
            }
        }
        listener.Finish(0);
        writer.Finish();
        ASSERT_TRUE(document.Balanced()) << "round " << round << ": " << document.faults[0];
    }
}

}  // namespace
}  // namespace convert_test

// The listener against routine calls written by hand: what librevenge calls
// each small document gives, and that they stay balanced however the reports
// stop.
#include <gtest/gtest.h>

#include <random>

#include "host/convert/document_listener.h"
#include "recording_document.h"
#include "routine_script.h"
#include "sample_document.h"

namespace convert_test {
namespace {

using convert::DocumentListener;

// Plays the script into a listener over a recording document, then finishes.
RecordingDocument Record(const Script& script) {
    RecordingDocument document;
    DocumentListener listener(document, Cp437());
    script.PlayInto(listener);
    listener.Finish();
    return document;
}

std::string Str(const RVNGPropertyList& properties, const char* key) {
    return properties[key] ? properties[key]->getStr().cstr() : "";
}

double Inches(const RVNGPropertyList& properties, const char* key) {
    EXPECT_NE(properties[key], nullptr) << key;
    if (!properties[key]) return -999;
    EXPECT_EQ(properties[key]->getUnit(), librevenge::RVNG_INCH) << key;
    return properties[key]->getDouble();
}

// A percentage as a fraction: 1.5 is 150%.
double Fraction(const RVNGPropertyList& properties, const char* key) {
    EXPECT_NE(properties[key], nullptr) << key;
    if (!properties[key]) return -999;
    EXPECT_EQ(properties[key]->getUnit(), librevenge::RVNG_PERCENT) << key;
    return properties[key]->getDouble();
}

struct InlineCase {
    const char* name;
    Script script;
    const char* calls;  // within the one paragraph
};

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
        const RecordingDocument document = Record(Script(c.script).ParagraphEnd().DocumentEnd());
        EXPECT_EQ(document.calls, "<p>" + std::string(c.calls) + "</p>") << c.name;
        EXPECT_TRUE(document.Balanced()) << c.name;
    }
}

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
    EXPECT_EQ(document.calls, "<p><s>{plain }</s><s>{bold}</s><s>{ plain.}</s></p>");
    ASSERT_EQ(document.spans.size(), 3u);
    EXPECT_EQ(Str(document.spans[0], "fo:font-weight"), "");
    EXPECT_EQ(Str(document.spans[1], "fo:font-weight"), "bold");
    EXPECT_EQ(Str(document.spans[2], "fo:font-weight"), "");
    EXPECT_EQ(Str(document.spans[2], "fo:font-style"), "");
}

TEST(DocumentListener, EachAttributeCodeHasItsLibreVengeProperties) {
    struct Case {
        int code;
        std::vector<std::pair<const char*, const char*>> properties;
    };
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
        const RecordingDocument document =
            Record(Script().On(c.code).Text("x").ParagraphEnd().DocumentEnd());
        ASSERT_EQ(document.spans.size(), 1u) << c.code;
        for (const auto& [key, value] : c.properties) {
            EXPECT_EQ(Str(document.spans[0], key), value) << "code " << c.code << " " << key;
        }
    }
    // Unknown codes change nothing.
    const RecordingDocument unknown = Record(Script().On(7).On(0).On(99).Text("x").ParagraphEnd());
    ASSERT_EQ(unknown.spans.size(), 1u);
    EXPECT_TRUE(unknown.spans[0].empty()) << unknown.spans[0].getPropString().cstr();
}

// Some attribute changes are never reported; each chunk start reports every
// attribute in force, and the listener takes them as the whole set.
TEST(DocumentListener, EachChunkStartTakesTheAttributesAfresh) {
    RecordingDocument document;
    DocumentListener listener(document, Cp437());
    listener.ChunkStart();
    Script().On(kBold).On(kItalic).Text("a").PlayInto(listener);
    EXPECT_EQ(listener.Break(1, 0), 1);  // the chunk may end at a paragraph end
    listener.ChunkStart();
    Script().On(kItalic).Text("b").PlayInto(listener);
    EXPECT_EQ(listener.Break(2, 0), 0);
    ASSERT_EQ(document.spans.size(), 2u);
    EXPECT_EQ(Str(document.spans[0], "fo:font-weight"), "bold");
    EXPECT_EQ(Str(document.spans[1], "fo:font-weight"), "");
    EXPECT_EQ(Str(document.spans[1], "fo:font-style"), "italic");
}

TEST(DocumentListener, ParagraphSettingsTakeEffectFromTheNextParagraph) {
    const RecordingDocument document = Record(Script::DocumentStart()
                                                  .Text("one")
                                                  .Indents(1440, 720)
                                                  .Align(3)
                                                  .Spacing(360)
                                                  .ParagraphEnd()
                                                  .Text("two")
                                                  .ParagraphEnd()
                                                  .Indents(720, -360)
                                                  .Align(4)
                                                  .ParagraphEnd()  // empty, yet formatted
                                                  .DocumentEnd());
    ASSERT_EQ(document.paragraphs.size(), 3u);
    const RVNGPropertyList& one = document.paragraphs[0];
    EXPECT_DOUBLE_EQ(Inches(one, "fo:margin-left"), 0.0);
    EXPECT_EQ(Str(one, "fo:text-align"), "left");
    EXPECT_DOUBLE_EQ(Fraction(one, "fo:line-height"), 1.0);
    const RVNGPropertyList& two = document.paragraphs[1];
    EXPECT_DOUBLE_EQ(Inches(two, "fo:margin-left"), 1.0);
    EXPECT_DOUBLE_EQ(Inches(two, "fo:text-indent"), 0.5);
    EXPECT_EQ(Str(two, "fo:text-align"), "center");
    EXPECT_DOUBLE_EQ(Fraction(two, "fo:line-height"), 1.5);
    const RVNGPropertyList& three = document.paragraphs[2];
    EXPECT_DOUBLE_EQ(Inches(three, "fo:margin-left"), 0.5);
    EXPECT_DOUBLE_EQ(Inches(three, "fo:text-indent"), -0.25);
    EXPECT_EQ(Str(three, "fo:text-align"), "justify");
}

TEST(DocumentListener, AlignmentCodesAndLineSpacing) {
    const std::pair<int, const char*> alignments[] = {
        {1, "left"}, {2, "end"}, {3, "center"}, {4, "justify"}, {9, "left"}};
    for (const auto& [code, value] : alignments) {
        const RecordingDocument document = Record(Script().Align(code).Text("x").ParagraphEnd());
        EXPECT_EQ(Str(document.paragraphs.at(0), "fo:text-align"), value) << code;
    }
    const std::pair<int, double> spacings[] = {{240, 1.0},         {480, 2.0}, {360, 1.5},
                                               {242, 242 / 240.0}, {0, 1.0},   {-24, 1.0}};
    for (const auto& [value, lines] : spacings) {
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
        EXPECT_EQ(Str((*tabs)[i], "style:char"), expected[i].mark) << i;
    }
    EXPECT_EQ(document.paragraphs[1].child("style:tab-stops"), nullptr);
}

TEST(DocumentListener, EmptyParagraphsStayAsBlankLines) {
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
    EXPECT_EQ(document.calls,
              "<p><s>{See}</s><fn><p><s>{first}</s></p><p><s>{second}</s></p></fn>"
              "<s>{ more}</s></p>");
    EXPECT_TRUE(document.Balanced());
    // The filter restores the attributes of before the note without telling.
    ASSERT_EQ(document.spans.size(), 4u);
    EXPECT_EQ(Str(document.spans[1], "fo:font-weight"), "");
    EXPECT_EQ(Str(document.spans[3], "fo:font-weight"), "bold");
}

TEST(DocumentListener, RegionBetweenParagraphsIsASectionInReadingOrder) {
    // A region opened by the definitions ends just before its paragraph's
    // end is reported; that report must not add an empty paragraph.
    const RecordingDocument document = Record(Script::DocumentStart()
                                                  .Text("before")
                                                  .ParagraphEnd()
                                                  .RegionStart()
                                                  .Text("inside")
                                                  .RegionEnd()
                                                  .ParagraphEnd()
                                                  .Text("after")
                                                  .ParagraphEnd()
                                                  .DocumentEnd());
    EXPECT_EQ(document.calls,
              "<p><s>{before}</s></p><sec><p><s>{inside}</s></p></sec><p><s>{after}</s></p>");
    EXPECT_TRUE(document.Balanced());
}

TEST(DocumentListener, ARegionInsideAFootnoteOrSectionStaysFlat) {
    const RecordingDocument document = Record(Script()
                                                  .Text("a")
                                                  .RegionStart()
                                                  .Text("n")
                                                  .RegionStart()
                                                  .Text("m")
                                                  .RegionEnd()
                                                  .RegionEnd()
                                                  .RegionEnd()  // one too many: ignored
                                                  .Text("b")
                                                  .ParagraphEnd());
    EXPECT_EQ(document.calls, "<p><s>{a}</s><fn><p><s>{nm}</s></p></fn><s>{b}</s></p>");
    EXPECT_TRUE(document.Balanced());

    const RecordingDocument sections = Record(Script()
                                                  .RegionStart()
                                                  .Text("s")
                                                  .ParagraphEnd()
                                                  .RegionStart()
                                                  .Text("t")
                                                  .RegionEnd()
                                                  .ParagraphEnd()
                                                  .Text("u")
                                                  .RegionEnd()
                                                  .ParagraphEnd());
    EXPECT_EQ(sections.calls, "<sec><p><s>{s}</s></p><p><s>{t}</s></p><p><s>{u}</s></p></sec>");
    EXPECT_TRUE(sections.Balanced());
}

TEST(DocumentListener, ReportsAfterTheDocumentEndAreIgnored) {
    RecordingDocument document;
    DocumentListener listener(document, Cp437());
    Script().Text("a").DocumentEnd().Text("late").ParagraphEnd().RegionStart().PlayInto(listener);
    EXPECT_TRUE(listener.finished());
    listener.Finish();
    EXPECT_EQ(document.calls, "<p><s>{a}</s></p>");
    EXPECT_TRUE(document.Balanced());

    const RecordingDocument empty = Record(Script());
    EXPECT_EQ(empty.calls, "");
    EXPECT_TRUE(empty.Balanced());
}

// However the reports stop, the document is whole: every cut of a document
// with spans, a footnote and a section is balanced once finished.
TEST(DocumentListener, EveryCutOfADocumentIsBalanced) {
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
                             .RegionStart()
                             .Text("region")
                             .ParagraphEnd()
                             .Text("x")
                             .RegionEnd()
                             .ParagraphEnd()
                             .DocumentEnd();
    for (size_t count = 0; count <= whole.size(); ++count) {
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
        DocumentListener listener(document, Cp437());
        for (int call = 0; call < 400; ++call) {
            const int value = static_cast<int>(random() % 300) - 20;
            switch (random() % 10) {
                case 0:
                    listener.Break(static_cast<uint16_t>(random() % 4), 0);
                    break;
                case 1:
                    listener.RegionStart(kRegionKind, value, 0);
                    break;
                case 2:
                    listener.RegionEnd(kRegionKind, -1);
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
        listener.Finish();
        ASSERT_TRUE(document.Balanced()) << "round " << round << ": " << document.faults[0];
    }
}

}  // namespace
}  // namespace convert_test

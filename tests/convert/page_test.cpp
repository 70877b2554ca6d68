// The printed page in every output, read back: which paragraphs take the
// fixed-pitch face; the ODT's paper, margins, head and foot spacing, faces
// and sizes from styles.xml and content.xml, its metadata from meta.xml and
// the flat ODT; the text output's notes after the body.
#include <gtest/gtest.h>

#include "host/convert/document_writer.h"
#include "host/convert/fixed_pitch.h"
#include "host/convert/text_formatting.h"
#include "parsed_output.h"

namespace convert_test {
namespace {

using convert::OutputFormat;
using librevenge::RVNGTextInterface;

TEST(FixedPitch, ParagraphsLaidOutForAFixedPitchScreen) {
    const struct {
        const char* text;
        bool fixedPitch;
    } cases[] = {
        {"\u250C\u2500\u2500\u252C\u2500\u2500\u2510", true},  // box drawing
        {"\u2502 Ref. \u2502", true},
        {"Shaded \u2591\u2592\u2593\u2588 blocks", true},  // block elements
        {"last of the range \u259F", true},
        {"Branch   Units", true},  // a column lined up with spaces
        {"Total\n North      120", true},
        {"a\u2028b \u25A0 \u2190 past the range", false},  // squares, arrows: not boxes
        {"Two spaces.  After a full stop", false},
        {"   Indented with spaces", false},
        {"Spaces at the end   ", false},
        {"Spaces before a tab   \tpiece", false},
        {"After a tab\t   piece", false},
        {"Line end   \nnext line", false},
        {"Plain prose, tabs\tand all.", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert::LaidOutForFixedPitch(c.text), c.fixedPitch) << c.text;
}

void Text(RVNGTextInterface& d, const char* text) {
    d.openSpan(convert::SpanProperties({}));
    d.insertText(text);
    d.closeSpan();
}

void Paragraph(RVNGTextInterface& d, const char* text) {
    d.openParagraph({});
    Text(d, text);
    d.closeParagraph();
}

// A document as the listener writes it: a running head and foot, body
// paragraphs in the serif, one laid out in columns with a note, a box, and
// a head read after the body began, which starts a page span of its own.
void PageDocument(RVNGTextInterface& d) {
    const librevenge::RVNGPropertyList none;
    librevenge::RVNGPropertyList everyPage;
    everyPage.insert("librevenge:occurrence", "all");
    d.setDocumentMetaData(none);
    d.startDocument(none);
    d.openPageSpan(none);
    d.openHeader(everyPage);
    Paragraph(d, "Running head");
    d.closeHeader();
    d.openFooter(everyPage);
    Paragraph(d, "Running foot");
    d.closeFooter();
    Paragraph(d, "Body text");
    d.openParagraph({});
    Text(d, "North      120");
    d.openFootnote(none);
    Paragraph(d, "Note text");
    d.closeFootnote();
    d.closeParagraph();
    Paragraph(d, "\u2502 Box \u2502");
    d.closePageSpan();
    d.openPageSpan(none);
    d.openHeader(everyPage);
    Paragraph(d, "Later head");
    d.closeHeader();
    Paragraph(d, "More body");
    d.closePageSpan();
    d.endDocument();
}

struct Odt {
    std::unique_ptr<ParsedXml> content, styles, meta, flat;
};

Odt Write(const convert::OutputSettings& settings) {
    Odt odt;
    std::string error;
    for (const OutputFormat format : {OutputFormat::kOdt, OutputFormat::kFodt}) {
        const std::unique_ptr<convert::DocumentWriter> writer =
            convert::MakeWriter(format, settings);
        PageDocument(writer->document());
        std::string bytes;
        EXPECT_TRUE(writer->Finish(bytes, error)) << error;
        if (format == OutputFormat::kFodt) {
            odt.flat = ParsedXml::Parse(bytes, false, error);
            EXPECT_TRUE(odt.flat) << error;
            continue;
        }
        const std::vector<ZipEntry> entries = ReadZip(bytes);
        odt.content = ParsedXml::Parse(EntryData(entries, "content.xml"), false, error);
        odt.styles = ParsedXml::Parse(EntryData(entries, "styles.xml"), false, error);
        odt.meta = ParsedXml::Parse(EntryData(entries, "meta.xml"), false, error);
        EXPECT_TRUE(odt.content && odt.styles && odt.meta) << error;
    }
    return odt;
}

double Inches(const std::string& length) {
    if (length.size() < 3 || length.substr(length.size() - 2) != "in") return -1;
    return std::stod(length);
}

// Every page the body is on has the paper and its margins, and sets the
// running head and foot apart from the body.
TEST(OdtPage, EveryPageHasThePaperAndSetsTheHeadAndFootApart) {
    const struct {
        convert::Paper paper;
        double width, height, margin;  // inches
    } papers[] = {
        {convert::Paper::kLetter, 8.5, 11, 1},
        {convert::Paper::kA4, 210 / 25.4, 297 / 25.4, 25 / 25.4},
    };
    for (const auto& p : papers) {
        convert::OutputSettings settings;
        settings.paper = p.paper;
        const Odt odt = Write(settings);
        ASSERT_TRUE(odt.content && odt.styles);
        const std::vector<std::string> masters = odt.content->All(
            "//office:text/text:p/@style:master-page-name | "
            "//style:style/@style:master-page-name");
        ASSERT_EQ(masters.size(), 2u) << "one master page for each page span";
        for (const std::string& master : masters) {
            const std::string layout =
                "//style:page-layout[@style:name=//style:master-page[@style:name='" + master +
                "']/@style:page-layout-name]";
            const std::string page = layout + "/style:page-layout-properties/@";
            EXPECT_NEAR(Inches(odt.styles->One(page + "fo:page-width")), p.width, 1e-3) << master;
            EXPECT_NEAR(Inches(odt.styles->One(page + "fo:page-height")), p.height, 1e-3);
            for (const char* side :
                 {"fo:margin-top", "fo:margin-bottom", "fo:margin-left", "fo:margin-right"}) {
                EXPECT_NEAR(Inches(odt.styles->One(page + side)), p.margin, 1e-3) << side;
            }
            EXPECT_GE(Inches(odt.styles->One(
                          layout +
                          "/style:header-style/style:header-footer-properties/@fo:margin-bottom")),
                      0.1);
            EXPECT_GE(
                Inches(odt.styles->One(
                    layout + "/style:footer-style/style:header-footer-properties/@fo:margin-top")),
                0.1);
        }
    }
}

// The text's face and size, from the automatic style of the span that
// holds text.
std::string SpanProperty(const ParsedXml& xml, const std::string& text, const char* property) {
    return xml.One("//style:style[@style:name=//text:span[.='" + text +
                   "']/@text:style-name]/style:text-properties/@" + property);
}

// The text's face or size as a reader takes it: its span's automatic style
// says it, or else the default paragraph style does.
std::string Effective(const ParsedXml& content, const ParsedXml& styles, const std::string& text,
                      const char* property) {
    const std::string own = SpanProperty(content, text, property);
    if (!own.empty()) return own;
    return styles.One("//style:default-style[@style:family='paragraph']/style:text-properties/@" +
                      std::string(property));
}

TEST(OdtPage, BodyInTheSerifNotesSmallerFixedPitchLayoutsInTheirFace) {
    const Odt odt = Write({});
    ASSERT_TRUE(odt.content && odt.styles && odt.flat);
    const struct {
        const char* text;
        const char* face;
        double points;
    } cases[] = {
        {"Body text", "Liberation Serif", 12}, {"North      120", "Liberation Mono", 12},
        {"Note text", "Liberation Serif", 10}, {"\u2502 Box \u2502", "Liberation Mono", 12},
        {"More body", "Liberation Serif", 12}, {"Running head", "Liberation Serif", 12},
    };
    for (const auto& [content, styles] : {std::pair{odt.content.get(), odt.styles.get()},
                                          std::pair{odt.flat.get(), odt.flat.get()}}) {
        for (const auto& c : cases) {
            EXPECT_EQ(Effective(*content, *styles, c.text, "style:font-name"), c.face) << c.text;
            EXPECT_DOUBLE_EQ(std::stod("0" + Effective(*content, *styles, c.text, "fo:font-size")),
                             c.points)
                << c.text;
        }
        // The faces are declared, the fixed-pitch one as such.
        EXPECT_EQ(
            content->One("//style:font-face[@style:name='Liberation Mono']/@style:font-pitch"),
            "fixed");
        for (const ParsedXml* xml : {content, styles}) {
            EXPECT_EQ(xml->One("count(//style:font-face[@style:name='Liberation Serif'])"), "1");
        }
    }
}

TEST(OdtPage, MetadataTellsTheTitleDateGeneratorAndOrigin) {
    convert::OutputSettings letter;
    letter.origin.fileName = "LETTER.MSC";
    letter.origin.modified = 1700000000;  // 2023-11-14 22:13:20 UTC
    letter.origin.codePage = "CP850";
    const struct {
        const char* name;
        convert::OutputSettings settings;
        const char* title;  // "" for none
        const char* date;
        const char* description;
    } cases[] = {
        {"a file", letter, "LETTER", "2023-11-14T22:13:20Z",
         "Converted from LETTER.MSC, a Lotus Manuscript document, code page CP850"},
        {"standard input",
         {},
         "",
         "",
         "Converted from a Lotus Manuscript document, code page CP437"},
    };
    for (const auto& c : cases) {
        const Odt odt = Write(c.settings);
        ASSERT_TRUE(odt.meta && odt.flat) << c.name;
        for (const auto& [xml, root] : {std::pair{odt.meta.get(), "/office:document-meta"},
                                        std::pair{odt.flat.get(), "/office:document"}}) {
            const std::string meta = std::string(root) + "/office:meta/";
            EXPECT_EQ(xml->One(meta + "dc:title"), c.title) << c.name;
            EXPECT_EQ(xml->One("count(" + meta + "dc:title)"), *c.title ? "1" : "0") << c.name;
            EXPECT_EQ(xml->One(meta + "meta:creation-date"), c.date) << c.name;
            EXPECT_EQ(xml->One(meta + "dc:description"), c.description) << c.name;
            EXPECT_EQ(xml->One(meta + "meta:generator").rfind("manuscript-convert 0.", 0), 0u)
                << xml->One(meta + "meta:generator");
        }
    }
}

// Each note "[1]" where it stands; the notes after the body under a short
// rule, each with its number, its paragraphs kept; the head at the top and
// the foot at the end.
TEST(TextPage, NotesAfterTheBodyUnderAShortRule) {
    const std::unique_ptr<convert::DocumentWriter> writer =
        convert::MakeWriter(OutputFormat::kText);
    RVNGTextInterface& d = writer->document();
    const librevenge::RVNGPropertyList none;
    d.startDocument(none);
    d.openPageSpan(none);
    d.openHeader(none);
    Paragraph(d, "Head");
    d.closeHeader();
    d.openFooter(none);
    Paragraph(d, "Foot");
    d.closeFooter();
    d.openParagraph(none);
    Text(d, "First");
    d.openFootnote(none);
    Paragraph(d, "One.");
    d.closeFootnote();
    Text(d, " and second");
    d.openFootnote(none);
    Paragraph(d, "Two.");
    Paragraph(d, "Its second paragraph.");
    d.closeFootnote();
    Text(d, ".");
    d.closeParagraph();
    Paragraph(d, "Last paragraph.");
    d.closePageSpan();
    d.endDocument();
    std::string text, error;
    ASSERT_TRUE(writer->Finish(text, error)) << error;
    EXPECT_EQ(text,
              "Head\n\nFirst[1] and second[2].\nLast paragraph.\n\n----------\n[1] One.\n"
              "[2] Two.\nIts second paragraph.\n\nFoot\n");
}

// Text goes out as it comes: a head read once the body has begun stands
// where the body has got to, not at the top; the foot waits for the end.
TEST(TextPage, AHeadReadAfterTheBodyBeganStandsWhereItBegins) {
    const std::unique_ptr<convert::DocumentWriter> writer =
        convert::MakeWriter(OutputFormat::kText);
    RVNGTextInterface& d = writer->document();
    const librevenge::RVNGPropertyList none;
    d.startDocument(none);
    d.openPageSpan(none);
    d.openHeader(none);
    Paragraph(d, "Head");
    d.closeHeader();
    Paragraph(d, "Body");
    d.closePageSpan();
    d.openPageSpan(none);
    d.openHeader(none);
    Paragraph(d, "Head");  // kept from the span before: shown once
    d.closeHeader();
    d.openFooter(none);
    Paragraph(d, "Foot");
    d.closeFooter();
    Paragraph(d, "More");
    d.closePageSpan();
    d.openPageSpan(none);
    d.openHeader(none);
    Paragraph(d, "New head");
    d.closeHeader();
    Paragraph(d, "Last");
    d.closePageSpan();
    d.endDocument();
    std::string text, error;
    ASSERT_TRUE(writer->Finish(text, error)) << error;
    EXPECT_EQ(text, "Head\n\nBody\nMore\nNew head\n\nLast\n\nFoot\n");
}

}  // namespace
}  // namespace convert_test

// The outputs parsed back and checked for their text and formatting: HTML,
// the ODT package with its content.xml and styles.xml, flat ODT and plain
// text; and every output well-formed for damaged documents too.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "decoded_script.h"
#include "host/convert/conversion.h"
#include "host/convert/document_writer.h"
#include "html_page.h"
#include "parsed_output.h"
#include "sample_document.h"

namespace convert_test {
namespace {

using convert::OutputFormat;

std::string Convert(const Script& script, OutputFormat format) {
    const convert::DocumentReader play = [&](const auto&, convert::DocumentEvents& events,
                                             convert::DocumentFacts&, std::string&) {
        PlayDecoded(script, {&events});
        return true;
    };
    std::string bytes;
    std::string error;
    EXPECT_TRUE(convert::ConvertDocument(play, "sample", format, Cp437(), bytes, error)) << error;
    return bytes;
}

// Gives null when the text does not parse, with the failure already recorded. Callers that go on
// to use the result must ASSERT it first, or they would dereference null.
std::unique_ptr<ParsedXml> ParseOrFail(const std::string& text, bool html = false) {
    std::string error;
    std::unique_ptr<ParsedXml> parsed = ParsedXml::Parse(text, html, error);
    EXPECT_TRUE(parsed) << error << "\n" << text.substr(0, 2000);
    return parsed;
}

// Whether one of values is wanted, white space around it aside.
bool Contains(const std::vector<std::string>& values, const std::string& wanted) {
    for (const std::string& value : values) {
        const size_t start = value.find_first_not_of(" \n");
        const size_t end = value.find_last_not_of(" \n");
        // A value of nothing but spaces and newlines is passed over, so an empty wanted text is
        // never found. Tabs are not trimmed, and wanted itself must have no spaces or newlines at
        // its ends.
        if (start != std::string::npos && value.substr(start, end - start + 1) == wanted)
            return true;
    }
    return false;
}

// "0.5000in" as 0.5; NaN-free: -999 when it is no length in inches.
double InchValue(const std::string& length) {
    // An attribute that is absent and read as an empty string ends here too, so the comparison
    // fails with -999 instead of std::stod throwing. For "0.5000in" std::stod reads 0.5 and stops
    // at the unit.
    if (length.size() < 3 || length.substr(length.size() - 2) != "in") return -999;
    return std::stod(length);
}

double PercentValue(const std::string& value) {
    // The empty test must come first, as back() on an empty string is undefined.
    if (value.empty() || value.back() != '%') return -999;
    return std::stod(value);
}

// The automatic style of the text element whose string value is text.
std::string StyleOf(const char* element, const std::string& text) {
    // The text goes between single quotes in the XPath, so it must not contain one; kMarkupText
    // does and cannot be looked up this way. The result is the path of the style itself, to which
    // callers add the properties element and attribute.
    return "//style:style[@style:name=//" + std::string(element) + "[.='" + text +
           "']/@text:style-name]";
}
std::string StyleOfParagraphStarting(const std::string& text) {
    // Matches on the start because the paragraph is split into spans, tabs and notes. Unlike
    // StyleOf, the path already goes down to the paragraph properties.
    return "//style:style[@style:name=//text:p[starts-with(.,'" + text +
           "')]/@text:style-name]/style:paragraph-properties";
}

// The text and formatting of the sample, as content.xml or a flat ODT has it.
void ExpectSampleOdfContent(const ParsedXml& content) {
    // Only direct children of the body text, so the paragraph inside a note is not among them; it
    // is checked further down.
    const std::vector<std::string> paragraphs = content.All("//office:text/text:p");
    EXPECT_TRUE(Contains(paragraphs, kTitle));
    EXPECT_TRUE(Contains(paragraphs, kCodePageText));
    EXPECT_TRUE(Contains(paragraphs, kMarkupText));
    // The region opened where a paragraph starts must be a body paragraph with exactly this text,
    // while the HTML test looks for it among the notes.
    EXPECT_TRUE(Contains(paragraphs, kRegionText));
    // The three literals join into "Itemright3.14": the tabs between them are elements and add
    // nothing to the string value.
    EXPECT_TRUE(Contains(paragraphs,
                         "Item"
                         "right"
                         "3.14"));

    EXPECT_EQ(content.One(StyleOf("text:span", kTitle) + "/style:text-properties/@fo:font-weight"),
              "bold");
    EXPECT_EQ(content.One(StyleOf("text:span", "right") + "/style:text-properties/@fo:font-style"),
              "italic");
    EXPECT_EQ(content.One(StyleOf("text:p", kTitle) + "/style:paragraph-properties/@fo:text-align"),
              "center");

    const std::string item = StyleOfParagraphStarting("Item");
    // The script's lengths are 1440 to the inch: 720 gives 0.5 and -360 gives -0.25. Its line
    // spacing of 360 against 240 for single gives 150%.
    EXPECT_DOUBLE_EQ(InchValue(content.One(item + "/@fo:margin-left")), 0.5);
    EXPECT_DOUBLE_EQ(InchValue(content.One(item + "/@fo:text-indent")), -0.25);
    EXPECT_DOUBLE_EQ(PercentValue(content.One(item + "/@fo:line-height")), 150);
    const std::vector<std::string> positions =
        content.All(item + "/style:tab-stops/style:tab-stop/@style:position");
    // Guards the two index reads below. In a helper, ASSERT leaves only the helper, and the
    // calling test goes on.
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_DOUBLE_EQ(InchValue(positions[0]), 2.5);  // 3 in from the edge, 0.5 in margin
    EXPECT_DOUBLE_EQ(InchValue(positions[1]), 3.5);
    // The script's tab kinds 2 and 4, in order. The second carries 0x2E, the full stop that the
    // next check expects as the character to align on.
    EXPECT_EQ(content.All(item + "/style:tab-stops/style:tab-stop/@style:type"),
              (std::vector<std::string>{"right", "char"}));
    EXPECT_EQ(content.One(item + "/style:tab-stops/style:tab-stop[2]/@style:char"), ".");
    // Counts only tabs directly inside a span of the paragraph, one from "Item\t" and one from
    // "\t3.14".
    EXPECT_EQ(content.One("count(//text:p[starts-with(.,'Item')]/text:span/text:tab)"), "2");

    // The footnote stands where it was made, with its own paragraph.
    EXPECT_EQ(content.One("//text:p[starts-with(.,'Noted')]//text:note/text:note-body/text:p"),
              kNoteText);
    EXPECT_EQ(content.One("//text:note/@text:note-class"), "footnote");
    // The script sends "\r\n" here, and the pair must make one break, not two.
    EXPECT_EQ(content.One("count(//text:p[starts-with(.,'Noted')]//text:line-break)"), "1");
    // Of the three spaces in "Spaced   out", the first stays a plain space and the other two
    // become elements.
    EXPECT_EQ(content.One("count(//text:p[starts-with(.,'Noted')]//text:s)"), "2");
    EXPECT_EQ(content.One("string(//text:p[starts-with(.,'Noted')]/text:span[last()])"),
              " here,Spaced out");  // <text:s/> elements carry no text
}

// An output that cannot take the bytes fails the document, in every format;
// into one that can, each format gives what it gives whole.
TEST(DocumentWriter, AFailingSinkFailsTheDocument) {
    class FailingSink final : public convert::OutputSink {
      public:
        bool Write(std::string_view) override { return false; }
    };
    const Script script = SampleDocument();
    const convert::DocumentReader play = [&](const auto&, convert::DocumentEvents& events,
                                             convert::DocumentFacts&, std::string&) {
        PlayDecoded(script, {&events});
        return true;
    };
    for (const OutputFormat format :
         {OutputFormat::kText, OutputFormat::kHtml, OutputFormat::kOdt, OutputFormat::kFodt}) {
        FailingSink failing;
        convert::DocumentFacts facts;
        std::string error;
        EXPECT_FALSE(
            convert::ConvertDocument(play, "sample", format, Cp437(), failing, facts, error, {}));
        EXPECT_FALSE(error.empty());

        std::string streamed;
        convert::StringSink sink(streamed);
        error.clear();
        EXPECT_TRUE(
            convert::ConvertDocument(play, "sample", format, Cp437(), sink, facts, error, {}))
            << error;
        std::string whole;
        EXPECT_TRUE(
            convert::ConvertDocument(play, "sample", format, Cp437(), whole, facts, error, {}));
        EXPECT_EQ(streamed, whole);
    }
}

TEST(OdtWriter, PackageStartsWithTheStoredMimeTypeAndHoldsEveryPart) {
    const std::string bytes = Convert(SampleDocument(), OutputFormat::kOdt);
    // Readers tell an ODF file by its first bytes: the first local header's
    // name at 30 and the uncompressed type, with no extra field, at 38.
    ASSERT_GT(bytes.size(), 100u);
    // The size check above keeps the starts at 30 and 38 in range, since substr throws when its
    // start lies past the end.
    EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    // The type is 39 characters long and can be read straight from the package only because this
    // entry is stored and not compressed.
    EXPECT_EQ(bytes.substr(38, 39), "application/vnd.oasis.opendocument.text");

    const std::vector<ZipEntry> entries = ReadZip(bytes);
    ASSERT_FALSE(entries.empty()) << "not a zip file";
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_TRUE(entries[0].stored);
    const std::unique_ptr<ParsedXml> manifest =
        ParseOrFail(EntryData(entries, "META-INF/manifest.xml"));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->One("//manifest:file-entry[@manifest:full-path='/']/@manifest:media-type"),
              "application/vnd.oasis.opendocument.text");
    // Each part must parse and be listed in the manifest exactly once; a missing or doubled entry
    // fails the count.
    for (const char* part : {"content.xml", "styles.xml", "meta.xml"}) {
        EXPECT_TRUE(ParseOrFail(EntryData(entries, part))) << part;
        EXPECT_EQ(manifest->One("count(//manifest:file-entry[@manifest:full-path='" +
                                std::string(part) + "'])"),
                  "1")
            << part;
    }
    // The same document gives the same bytes.
    EXPECT_EQ(Convert(SampleDocument(), OutputFormat::kOdt), bytes);
}

TEST(OdtWriter, ContentHoldsTheTextAndFormattingAndEveryStyleItNames) {
    const std::vector<ZipEntry> entries = ReadZip(Convert(SampleDocument(), OutputFormat::kOdt));
    const std::unique_ptr<ParsedXml> content = ParseOrFail(EntryData(entries, "content.xml"));
    const std::unique_ptr<ParsedXml> styles = ParseOrFail(EntryData(entries, "styles.xml"));
    // Both are dereferenced below, so the test stops here if either did not parse.
    ASSERT_TRUE(content && styles);
    ExpectSampleOdfContent(*content);

    // Styles named in content.xml are its own automatic styles or those of
    // styles.xml; master pages are in styles.xml.
    const std::vector<std::string> automatic = content->All("//style:style/@style:name");
    const std::vector<std::string> common = styles->All("//style:style/@style:name");
    // Takes the styles that the text uses and the parents that styles name, so a style cannot lead
    // to a parent that neither file defines.
    for (const std::string& name :
         content->All("//@text:style-name | //@style:parent-style-name")) {
        EXPECT_TRUE(Contains(automatic, name) || Contains(common, name)) << name;
    }
    const std::vector<std::string> masters = styles->All("//style:master-page/@style:name");
    // Passes without a check when the content names no master page.
    for (const std::string& name : content->All("//@style:master-page-name")) {
        EXPECT_TRUE(Contains(masters, name)) << name;
    }
    EXPECT_EQ(styles->One("count(/office:document-styles/office:styles)"), "1");
    EXPECT_FALSE(styles->One("//style:page-layout-properties/@fo:page-width").empty());
}

TEST(FodtWriter, OneDocumentHoldsTheTextFormattingAndStyles) {
    const std::unique_ptr<ParsedXml> flat =
        ParseOrFail(Convert(SampleDocument(), OutputFormat::kFodt));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->One("/office:document/@office:mimetype"),
              "application/vnd.oasis.opendocument.text");
    // The same checks as for content.xml in the package, so a change to the sample or to these
    // expectations affects both forms.
    ExpectSampleOdfContent(*flat);
    EXPECT_EQ(flat->One("count(/office:document/office:styles)"), "1");
}

TEST(HtmlWriter, CarriesTheTextFootnoteAndFormatting) {
    const std::string page = Convert(SampleDocument(), OutputFormat::kHtml);
    const std::unique_ptr<ParsedXml> html = ParseOrFail(page, true);
    ASSERT_TRUE(html);
    EXPECT_EQ(html->One("//title"), "sample");
    const std::vector<std::string> paragraphs = html->All("//main/p");
    for (const char* text :
         {kTitle, kCodePageText, kMarkupText, "Item\tright\t3.14", "Noted1 here,Spaced   out"}) {
        EXPECT_TRUE(Contains(paragraphs, text)) << text;
    }
    const std::vector<std::string> notes = html->All("//*[@class='note-body']/p");
    EXPECT_TRUE(Contains(notes, kNoteText));
    EXPECT_TRUE(Contains(notes, kRegionText));

    EXPECT_EQ(html->One("//p/strong"), "Minutes");
    EXPECT_EQ(html->One("//p//em"), "right");
    const auto rule = [&](const std::string& paragraph) {
        return RuleOf(page,
                      html->One("substring-before(concat(" + paragraph + "/@class,' '),' ')"));
    };
    EXPECT_NE(rule("//p[strong='Minutes']").find("text-align:center"), std::string::npos);
    const std::string item = rule("//p[starts-with(.,'Item')]");
    EXPECT_NE(item.find("margin-left:0.5000in;text-indent:-0.2500in"), std::string::npos) << item;
}

TEST(TextWriter, CarriesTheTextOfEveryParagraphAndTheFootnote) {
    const std::string text = Convert(SampleDocument(), OutputFormat::kText);
    for (const char* line : {kTitle, kCodePageText, kMarkupText, "Item\tright\t3.14",
                             "Noted[1] here,", "Spaced   out"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    // The notes after the body, under a short rule, each with its number.
    const size_t rule = text.find("\n----------\n");
    ASSERT_NE(rule, std::string::npos) << text;
    EXPECT_GT(rule, text.find(kMarkupText)) << text;
    EXPECT_NE(text.find("\n[1] " + std::string(kNoteText) + "\n", rule), std::string::npos) << text;
    EXPECT_NE(text.find("\n[2] " + std::string(kRegionText) + "\n", rule), std::string::npos)
        << text;
}

// Damaged documents: reports cut anywhere, regions never closed, any byte,
// any property: every output still parses.
TEST(Writers, EveryOutputIsWellFormedForDamagedDocuments) {
    std::vector<Script> damaged;
    const Script sample = SampleDocument();
    // Nothing at all; the four opening calls and one alignment, before any text; two cuts within
    // the document; and everything but the last paragraph end and the document end, which leaves
    // "End" in an open paragraph.
    for (size_t count :
         {size_t{0}, size_t{5}, sample.size() / 3, sample.size() / 2, sample.size() - 2}) {
        damaged.push_back(sample.Prefix(count));
    }
    // The seed is fixed and std::mt19937 gives the same sequence everywhere, so a failing document
    // can be made again. Adding, removing or reordering draws changes every script after that
    // point.
    std::mt19937 random(11);
    for (int round = 0; round < 12; ++round) {
        Script script;
        for (int call = 0; call < 300; ++call) {
            const int value = static_cast<int>(random() % 300);
            // Cases 0 to 5 take one draw in eight each and the default takes two, so about a
            // quarter of the steps are characters. Regions open and close independently, so ends
            // without starts and unclosed starts both occur.
            switch (random() % 8) {
                case 0:
                    script.ParagraphEnd();
                    break;
                case 1:
                    script.RegionStart();
                    break;
                case 2:
                    script.RegionEnd();
                    break;
                case 3:
                    // Gives codes 0 to 13, which takes in every Attribute value and also codes
                    // such as 0 and 7 that the enum lacks.
                    script.On(value % 14);
                    break;
                case 4:
                    script.Off(value % 14);
                    break;
                case 5:
                    // Adds two calls at once. A value of 299 gives tab kind 4 at 5980, a left
                    // indent of 2093 and a first-line indent of -299.
                    script.Tabs({{value % 5, value, 0, value * 20}}).Indents(value * 7, -value);
                    break;
                default:
                    // Values run to 299, past what one byte holds. The capture is by value because
                    // the call is played long after this loop variable is gone.
                    script.Add([value](auto& l) { l.Char(static_cast<uint16_t>(value)); });
            }
        }
        damaged.push_back(script);
    }
    // Indexes 0 to 4 are the cut samples and 5 to 16 the random scripts, which tells from a
    // failure message which kind broke. Convert also expects each conversion to succeed, so a
    // refused document fails as well as a malformed one.
    for (size_t i = 0; i < damaged.size(); ++i) {
        for (OutputFormat format :
             {OutputFormat::kText, OutputFormat::kHtml, OutputFormat::kOdt, OutputFormat::kFodt}) {
            EXPECT_TRUE(IsWellFormed(format, Convert(damaged[i], format)))
                << "damaged document " << i << " as " << convert::FileExtension(format);
        }
    }
}

}  // namespace
}  // namespace convert_test

// The characters that markup must escape and the control bytes, from a
// document's text and from its file name, through manuscript-convert and
// the real filter: each output read back, and the form each gives them.
#include <gtest/gtest.h>

#include "parsed_output.h"
#include "program_run.h"
#include "temp_folder.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;

// Quotes, markup characters and controls in text: 0x01 is a byte the filter
// drops, 0x1B a DOS glyph, 0x7F the DOS house, 0x85 in ISO-8859-1 a C1
// control that the code page replaces.
const std::string kDocument = "*B\r\nTa'b\"c<d&e>f\x01\x1B\tg\x7Fh\x85i" + std::string(1, '\0');
// A file name of the same characters and others: the HTML page's title.
const std::string kFileName = "q'\"<&\x01\x7F\u0085.msc";

// The document converted to format; its output's bytes.
std::string Converted(const TempFolder& folder, const std::string& format) {
    const fs::path document = folder.Write(kFileName, kDocument);
    std::vector<std::string> arguments = {MSF_CONVERT, "-e", "ISO-8859-1", "--to", format};
    if (format == "odt") arguments.insert(arguments.end(), {"-o", "out.odt", "--force"});
    arguments.push_back(document.string());
    const Outcome run = RunIn(folder.path(), arguments);
    EXPECT_EQ(run.status, 0) << format << ": " << run.err;
    return format == "odt" ? ReadFile(folder / "out.odt") : run.out;
}

TEST(Escaping, EachOutputWritesTheTextsCharactersInItsOwnForm) {
    TempFolder folder;
    const std::string text = "a'b\"c<d&e>f\u2190\tg\u2302h\uFFFDi";

    EXPECT_EQ(Converted(folder, "text"), text + "\n");

    const std::string page = Converted(folder, "html");
    EXPECT_TRUE(IsWellFormed(convert::OutputFormat::kHtml, page));
    std::string error;
    const std::unique_ptr<ParsedXml> html = ParsedXml::Parse(page, true, error);
    ASSERT_TRUE(html) << error;
    EXPECT_EQ(html->One("//main/p"), text);
    EXPECT_EQ(html->One("/html/head/title"), "q'\"<&\\x01\\x7F\\xC2\\x85");
    // Both quotes as references in HTML; the name's controls come escaped as
    // every name the program writes.
    EXPECT_NE(page.find("a&#39;b&quot;c&lt;d&amp;e&gt;f\u2190"), std::string::npos) << page;
    EXPECT_NE(page.find("<title>q&#39;&quot;&lt;&amp;\\x01\\x7F\\xC2\\x85</title>"),
              std::string::npos)
        << page;

    // XML text keeps the quotes as they are.
    const std::string xmlForm = "a'b\"c&lt;d&amp;e&gt;f\u2190<text:tab/>g\u2302h\uFFFDi";
    const std::string flat = Converted(folder, "fodt");
    EXPECT_TRUE(IsWellFormed(convert::OutputFormat::kFodt, flat));
    const std::unique_ptr<ParsedXml> fodt = ParsedXml::Parse(flat, false, error);
    ASSERT_TRUE(fodt) << error;
    EXPECT_EQ(fodt->One("//office:text//text:p"), "a'b\"c<d&e>f\u2190g\u2302h\uFFFDi");
    EXPECT_NE(flat.find(xmlForm), std::string::npos) << flat;

    const std::string package = Converted(folder, "odt");
    EXPECT_TRUE(IsWellFormed(convert::OutputFormat::kOdt, package));
    const std::string content = EntryData(ReadZip(package), "content.xml");
    const std::unique_ptr<ParsedXml> odt = ParsedXml::Parse(content, false, error);
    ASSERT_TRUE(odt) << error;
    EXPECT_EQ(odt->One("//office:text//text:p"), "a'b\"c<d&e>f\u2190g\u2302h\uFFFDi");
    EXPECT_NE(content.find(xmlForm), std::string::npos) << content;
}

}  // namespace
}  // namespace convert_test

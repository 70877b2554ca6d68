// manuscript-convert on real documents through the real filter: the bundled
// samples in every format, the options, documents cut short or garbled, and
// LibreOffice opening what the program wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "host/convert/batch.h"
#include "host/convert/filter_reader.h"
#include "parsed_output.h"
#include "temp_folder.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = MSF_CONVERT;
const fs::path kSamples = MSF_SAMPLES;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a command in folder, its output and errors kept apart.
Outcome RunIn(const fs::path& folder, const std::vector<std::string>& command) {
    std::string line = "cd " + Quoted(folder.string()) + " &&";
    for (const std::string& word : command) line += " " + Quoted(word);
    line += " >" + Quoted((folder / ".out").string()) + " 2>" + Quoted((folder / ".err").string());
    Outcome outcome;
    const int status = std::system(line.c_str());
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFile(folder / ".out");
    outcome.err = ReadFile(folder / ".err");
    fs::remove(folder / ".out");
    fs::remove(folder / ".err");
    return outcome;
}

Outcome Convert(const fs::path& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kProgram.string());
    return RunIn(folder, arguments);
}

std::string Sample(const char* name) {
    return (kSamples / name).string();
}

// A document of one paragraph with the given text bytes.
std::string OneParagraph(const std::string& text) {
    return "*B\r\nT" + text + std::string(1, '\0');
}

TEST(Program, ConvertsTheLetterSampleToEveryFormat) {
    TempFolder folder;
    const Outcome text = Convert(folder.path(), {"--to", "text", Sample("letter.msc")});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_NE(text.out.find("\nQuarterly Report\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nSprockets\t1,200\t$14,400\n"), std::string::npos) << text.out;

    const Outcome html = Convert(folder.path(), {"--to", "html", Sample("letter.msc")});
    ASSERT_EQ(html.status, 0) << html.err;
    std::string error;
    const std::unique_ptr<ParsedXml> page = ParsedXml::Parse(html.out, true, error);
    ASSERT_TRUE(page) << error;
    EXPECT_EQ(page->One("//p/span[.='Quarterly Report']"), "Quarterly Report");

    const Outcome fodt = Convert(folder.path(), {"--to", "fodt", Sample("letter.msc")});
    ASSERT_EQ(fodt.status, 0) << fodt.err;
    const std::unique_ptr<ParsedXml> flat = ParsedXml::Parse(fodt.out, false, error);
    ASSERT_TRUE(flat) << error;
    const std::string title = "//style:style[@style:name=//text:span[.='Quarterly Report']/";
    EXPECT_EQ(flat->One(title + "@text:style-name]/style:text-properties/@fo:font-weight"), "bold");
    EXPECT_EQ(flat->One(title + "../@text:style-name]/style:paragraph-properties/@fo:text-align"),
              "center");
    EXPECT_EQ(flat->One("count(//text:p[starts-with(.,'Sprockets')]/text:span/text:tab)"), "2");
}

// Version 1 clears attributes without reporting it; the next paragraph is
// plain again all the same, as the chunk that starts there says so.
TEST(Program, AttributesClearedUnreportedEndWithTheParagraph) {
    TempFolder folder;
    const Outcome fodt = Convert(folder.path(), {"--to", "fodt", Sample("version1.msc")});
    ASSERT_EQ(fodt.status, 0) << fodt.err;
    std::string error;
    const std::unique_ptr<ParsedXml> flat = ParsedXml::Parse(fodt.out, false, error);
    ASSERT_TRUE(flat) << error;
    const auto style = [&](const std::string& text) {
        return "//style:style[@style:name=//text:span[.='" + text +
               "']/@text:style-name]/style:text-properties/";
    };
    EXPECT_EQ(flat->One(style("bold and ") + "@fo:font-weight"), "bold");
    for (const char* plain : {"A 0x11 breaks the paragraph here.", " and the text goes on."}) {
        EXPECT_EQ(flat->One(style(plain) + "@fo:font-weight"), "") << plain;
        EXPECT_EQ(flat->One(style(plain) + "@style:text-underline-type"), "") << plain;
    }
}

TEST(Program, OdtGoesToTheCurrentFolderUnderTheInputsName) {
    TempFolder folder;
    const Outcome first = Convert(folder.path(), {"--to", "odt", Sample("footnotes.msc")});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "");
    const std::vector<ZipEntry> entries = ReadZip(ReadFile(folder / "footnotes.odt"));
    std::string error;
    const std::unique_ptr<ParsedXml> content =
        ParsedXml::Parse(EntryData(entries, "content.xml"), false, error);
    ASSERT_TRUE(content) << error;
    EXPECT_EQ(content->One("//text:p[starts-with(.,'The widget')]//text:note//text:p"),
              "See the company archive, box 12.");

    const Outcome again = Convert(folder.path(), {"--to", "odt", Sample("footnotes.msc")});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists (--force replaces it)"), std::string::npos) << again.err;
    const Outcome forced =
        Convert(folder.path(), {"--to", "odt", "--force", Sample("footnotes.msc")});
    EXPECT_EQ(forced.status, 0) << forced.err;
}

TEST(Program, TheEncodingOptionNamesTheCodePage) {
    TempFolder folder;
    const std::string document = folder.Write("cafe.msc", OneParagraph("caf\x82 \x15")).string();
    const struct {
        std::vector<std::string> options;
        const char* text;
    } cases[] = {
        {{}, "café §\n"},
        {{"-e", "CP850"}, "café §\n"},
        {{"--encoding", "CP1252"}, "caf\u201A §\n"},
        {{"--encoding=CP437"}, "café §\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--to", "text", document};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome run = Convert(folder.path(), arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.text);
    }
    const Outcome unknown = Convert(folder.path(), {"--to", "text", "-e", "NONESUCH", document});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("NONESUCH"), std::string::npos);
}

TEST(Program, SeveralDocumentsIntoAFolderInParallel) {
    TempFolder folder;
    const std::string missing = (folder / "missing.msc").string();
    const Outcome run =
        Convert(folder.path(), {"--to", "html", "-j", "3", "-o", "out", Sample("letter.msc"),
                                missing, Sample("tabs.msc"), Sample("outline.msc")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    for (const char* name : {"letter.html", "tabs.html", "outline.html"}) {
        EXPECT_NE(ReadFile(folder / "out" / name).find("</html>"), std::string::npos) << name;
    }
    EXPECT_EQ(run.err.find("manuscript-convert: " + missing + ": "), 0u) << run.err;
    EXPECT_NE(run.err.find("\nmanuscript-convert: 3 of 4 documents converted, 1 failed\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << "progress only on a terminal";

    const Outcome noFolder =
        Convert(folder.path(), {"--to", "text", Sample("letter.msc"), Sample("tabs.msc")});
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_EQ(noFolder.out, "");
}

TEST(Program, RefusesWhatItCannotDo) {
    TempFolder folder;
    const std::vector<std::vector<std::string>> refused = {
        {"--to", "text", "-j", "0", Sample("letter.msc")},
        {"--to", "text", "-j", "many", Sample("letter.msc")},
        {"--to", "text", "-o", "", Sample("letter.msc")},
        {"--to", "text"},
        {"--to", "trace", "-o", "x", Sample("letter.msc")},
        {"--to", "trace", "--force", Sample("letter.msc")},
    };
    for (const auto& arguments : refused) {
        const Outcome run = Convert(folder.path(), arguments);
        EXPECT_EQ(run.status, 2) << arguments[2];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    const Outcome help = Convert(folder.path(), {"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--to text|html|odt|fodt"), std::string::npos);
    EXPECT_NE(help.out.find("--encoding"), std::string::npos);
    const Outcome version = Convert(folder.path(), {"--version"});
    EXPECT_EQ(version.out.find("manuscript-convert "), 0u);
}

// Every sample cut short at many places, and garbled here and there, read by
// the real filter: every output still parses.
TEST(RealDocuments, EveryOutputIsWellFormedForDamagedDocuments) {
    std::string error;
    const std::unique_ptr<host::FilterLibrary> filter =
        host::FilterLibrary::Load(MSF_FILTER, error);
    ASSERT_TRUE(filter) << error;
    // Empty ones included, which the checks before reading would refuse.
    const convert::DocumentReader read =
        convert::FilterDocumentReader(*filter, host::IoFlavour::k32, {.detect = false});
    const convert::CodePage page = *convert::CodePage::Open(convert::kDefaultEncoding, error);
    TempFolder folder;
    std::mt19937 random(3);
    int documents = 0;
    for (const auto& sample : fs::directory_iterator(kSamples)) {
        if (sample.path().extension() != ".msc") continue;
        const std::string bytes = ReadFile(sample.path());
        std::vector<std::string> damaged;
        for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 25) {
            damaged.push_back(bytes.substr(0, cut));
        }
        for (int round = 0; round < 4; ++round) {
            std::string garbled = bytes;
            for (int k = 0; k < 6; ++k) garbled[random() % garbled.size()] = char(random() % 256);
            damaged.push_back(garbled);
        }
        for (const std::string& document : damaged) {
            const fs::path input = folder.Write("damaged.msc", document);
            ++documents;
            for (convert::OutputFormat format :
                 {convert::OutputFormat::kText, convert::OutputFormat::kHtml,
                  convert::OutputFormat::kOdt, convert::OutputFormat::kFodt}) {
                std::string out;
                ASSERT_TRUE(convert::ConvertDocument(read, input, format, page, out, error))
                    << error;
                EXPECT_TRUE(IsWellFormed(format, out))
                    << sample.path().filename() << " as " << document.size() << " bytes, to "
                    << convert::FileExtension(format);
            }
        }
    }
    EXPECT_GT(documents, 100);
}

// LibreOffice, when installed, opens the ODT and flat ODT the program wrote
// and finds their text.
TEST(LibreOffice, OpensTheWrittenDocumentsAndReadsTheirText) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "soffice is not installed (Debian: libreoffice-writer-nogui)";
    }
    TempFolder folder;
    for (const char* format : {"odt", "fodt"}) {
        const std::string output = std::string("letter.") + format;
        const Outcome made =
            Convert(folder.path(), {"--to", format, "-o", output, Sample("letter.msc")});
        ASSERT_EQ(made.status, 0) << made.err;
        // A profile of its own, so that no running or damaged user profile interferes.
        const Outcome opened =
            RunIn(folder.path(), {"timeout", "300", "soffice", "--headless", "--norestore",
                                  "-env:UserInstallation=file://" + (folder / "profile").string(),
                                  "--convert-to", "txt:Text", "--outdir", format, output});
        ASSERT_EQ(opened.status, 0) << opened.out << opened.err;
        const std::string text = ReadFile(folder / format / "letter.txt");
        for (const char* line : {"Acme Widgets Ltd. - quarterly letter", "Quarterly Report",
                                 "Sprockets\t1,200\t$14,400", "The Board"}) {
            EXPECT_NE(text.find(line), std::string::npos) << format << ": " << line << " in\n"
                                                          << text;
        }
    }
}

}  // namespace
}  // namespace convert_test

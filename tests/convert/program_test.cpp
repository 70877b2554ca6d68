// manuscript-convert on real documents through the real filter: the bundled
// samples in every format, the options, documents cut short or garbled, and
// LibreOffice opening what the program wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>

#include "host/convert/filter_reader.h"
#include "host/convert/running_regions.h"
#include "host/program/batch.h"
#include "parsed_output.h"
#include "program_run.h"
#include "temp_folder.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// RunIn changes into the test's folder before it starts the program, so this path and the sample
// paths handed to it have to be absolute; a relative one would be looked up inside the temporary
// folder.
const fs::path kProgram = MSF_CONVERT;
const fs::path kSamples = MSF_SAMPLES_DIR;

// Runs the program with folder as its current folder, so relative output names land there and
// vanish from no other place. The arguments are taken by value because the program's own path is
// put in front of them. No time limit is passed to RunIn, so the call waits until the program
// ends.
Outcome Convert(const fs::path& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kProgram.string());
    return RunIn(folder, arguments);
}

std::string Sample(const char* name) {
    return (kSamples / name).string();
}

// A document of one paragraph with the given text bytes.
std::string OneParagraph(const std::string& text) {
    // The closing NUL is added as a string of one character; appended as the literal "\0" it would
    // count as an empty C string and the paragraph would have no end.
    return "*B\r\nT" + text + std::string(1, '\0');
}

TEST(Program, ConvertsTheLetterSampleToEveryFormat) {
    TempFolder folder;
    const Outcome text = Convert(folder.path(), {"--to", "text", Sample("letter.msc")});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_NE(text.out.find("\nQuarterly Report\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nSprockets\t1,200\t$14,400.00\n"), std::string::npos) << text.out;
    // The running head once at the top, the foot once at the end.
    EXPECT_EQ(text.out.rfind("Acme Widgets Ltd. - quarterly letter\n\nQuarterly Report\n", 0), 0u)
        << text.out;
    const std::string foot = "The Board\n\n1 Mill Lane, Springfield\n";
    EXPECT_EQ(text.out.find(foot), text.out.size() - foot.size()) << text.out;

    const Outcome html = Convert(folder.path(), {"--to", "html", Sample("letter.msc")});
    ASSERT_EQ(html.status, 0) << html.err;
    std::string error;
    const std::unique_ptr<ParsedXml> page = ParsedXml::Parse(html.out, true, error);
    ASSERT_TRUE(page) << error;
    EXPECT_EQ(page->One("//p/strong[.='Quarterly Report']"), "Quarterly Report");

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

// The value of a measure such as "0.6000in" or "150.0000%", or -1.
double Measure(const std::string& value) {
    // stod stops at the first character that is not part of the number, so "0.6000in" gives 0.6
    // and the unit is not checked. The -1 for an empty value differs from each measure expected
    // below, so a missing attribute cannot pass as 0.
    return value.empty() ? -1 : std::stod(value);
}

// The host's own reader of "P" lines tells the regions the filter reports:
// a head and a foot in the header part, and a foot opened again after a "*R"
// line in the body, where a "P" line without "B" changes nothing.
TEST(Program, RunningHeadsAndFeetAreToldByTheLastPLineBeforeThem) {
    TempFolder folder;
    const std::string document =
        "*R2\r\nPHB\r\nTHead\0\r\nP2FB\r\nTFoot\0\r\n*B\r\nTBody\0\r\n"
        "PH\r\n*R2\r\nTLater foot\0\r\n*B\r\nTMore body\0\r\n*E\r\n"s;
    const fs::path input = folder.Write("running.msc", document);
    const Outcome trace = Convert(folder.path(), {"--to", "trace", input.string()});
    ASSERT_EQ(trace.status, 0) << trace.err;
    std::vector<convert::RunningRegion> found;
    convert::RunningRegionFinder finder(convert::BytesOfMemory(document));
    std::istringstream calls(trace.out);
    for (std::string call; std::getline(calls, call);) {
        if (call.rfind("ReportRegionStart 0xA00A0000 ", 0) == 0)
            found.push_back(finder.At(std::stoi(call.substr(29))));
    }
    using convert::RunningRegion;
    EXPECT_EQ(found,
              (std::vector{RunningRegion::kHead, RunningRegion::kFoot, RunningRegion::kFoot}));
    // Asked again from the top, the finder reads again.
    EXPECT_EQ(finder.At(11), RunningRegion::kHead);

    const Outcome text = Convert(folder.path(), {"--to", "text", input.string()});
    EXPECT_EQ(text.out, "Head\n\nBody\nMore body\n\nFoot\n\nLater foot\n");
}

// A head whose text opens by turning its bold off starts with an attribute
// off, as a note does: its own "T" line, not the reports, makes it a head.
TEST(Program, AHeadThatOpensWithAnAttributeOffIsNoNote) {
    TempFolder folder;
    const fs::path input =
        folder.Write("boldhead.msc",
                     "*R2\r\nPHB\r\nCFA00001\r\nT\x12\0\0Head\0\r\n*B\r\nTBody text.\0\r\n*E\r\n"s);
    const Outcome text = Convert(folder.path(), {"--to", "text", input.string()});
    EXPECT_EQ(text.out, "Head\n\nBody text.\n");
    const Outcome info = Convert(folder.path(), {"--info", input.string()});
    EXPECT_NE(info.out.find("notes: 0\nrunning head: yes\n"), std::string::npos) << info.out;
}

// The foot's text holds CR LF and a line starting "PHB": paragraph text,
// which the filter reads as no control line, so the next region is a foot
// too.
TEST(Program, ARunningFootsTextHoldsNoControlLines) {
    TempFolder folder;
    const fs::path input =
        folder.Write("foot.msc",
                     "*R2\r\nPFB\r\nTFoot one\r\nPHB is text of the foot\0\r\nTFoot two\0\r\n*B\r\n"
                     "TBody text.\0\r\n*E\r\n"s);
    const Outcome fodt = Convert(folder.path(), {"--to", "fodt", input.string()});
    ASSERT_EQ(fodt.status, 0) << fodt.err;
    std::string error;
    const std::unique_ptr<ParsedXml> flat = ParsedXml::Parse(fodt.out, false, error);
    ASSERT_TRUE(flat) << error;
    EXPECT_EQ(flat->One("count(//style:header)"), "0");
    const std::vector<std::string> foot = flat->All("//style:footer//text:p");
    ASSERT_EQ(foot.size(), 2u);
    EXPECT_EQ(foot[0], "Foot onePHB is text of the foot");
    EXPECT_EQ(foot[1], "Foot two");
    EXPECT_EQ(flat->One("//office:text"), "Body text.");
}

// A document held in memory is read through the entry table alone, with
// no file: as a build without dlopen would read it.
TEST(Program, ADocumentInMemoryIsReadThroughTheEntriesAlone) {
    std::string error;
    const std::unique_ptr<driver::FilterLibrary> filter =
        driver::FilterLibrary::Load(MSF_FILTER, error);
    ASSERT_TRUE(filter) << error;
    const std::string document =
        "*R2\r\nPFB\r\nTFoot one\r\nPHB is text of the foot\0\r\nTFoot two\0\r\n*B\r\n"
        "TBody text.\0\r\n*E\r\n"s;
    convert::DocumentFacts facts;
    ASSERT_TRUE(
        convert::ReadDocumentInMemory(filter->entries(), document, true, nullptr, facts, error))
        << error;
    EXPECT_TRUE(facts.runningFoot);
    EXPECT_FALSE(facts.runningHead);
    EXPECT_EQ(facts.paragraphs, 1u);
    EXPECT_TRUE(facts.endedCleanly());
    EXPECT_FALSE(convert::ReadDocumentInMemory(filter->entries(), "", true, nullptr, facts, error));
}

// The conversion opens its input once: the filter and the running-region
// finder read through the same descriptor.
TEST(Program, AConversionOpensItsInputOnce) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    TempFolder folder;
    const std::string input = (fs::path(kSamples) / "letter.msc").string();
    // LeakSanitizer cannot run under ptrace: a sanitized build keeps its
    // other checks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer =
        "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
    for (const char* format : {"text", "odt", "fodt"}) {
        const Outcome run =
            RunIn(folder.path(), {"env", sanitizer, "strace", "-f", "-e", "trace=open,openat", "-o",
                                  "opens.log", MSF_CONVERT, "--filter", MSF_FILTER, "--to", format,
                                  "-o", std::string("out.") + format, "--force", input});
        ASSERT_EQ(run.status, 0) << run.err;
        std::istringstream log(ReadFile(folder.path() / "opens.log"));
        int opens = 0;
        for (std::string line; std::getline(log, line);)
            opens += line.find("\"" + input + "\"") != std::string::npos;
        EXPECT_EQ(opens, 1) << format;
    }
}

// What each sample's paragraphs look like in the ODT: read back from
// content.xml and styles.xml.
TEST(Program, SamplesKeepEachParagraphsOwnFormatInOdt) {
    TempFolder folder;
    // Parsed documents by sample name. The lambda below looks them up with operator[], which would
    // add a null pointer for an unknown name, so a sample used in the table further down must also
    // be in the list of this loop.
    std::map<std::string, std::unique_ptr<ParsedXml>> content, styles;
    for (const char* name : {"letter", "outline", "footnotes"}) {
        const std::string output = std::string(name) + ".odt";
        const Outcome made = Convert(folder.path(), {"--to", "odt", "-o", output,
                                                     Sample((std::string(name) + ".msc").c_str())});
        ASSERT_EQ(made.status, 0) << made.err;
        // An ODT is a ZIP package: the body and its automatic styles are in content.xml, the
        // page's head and foot in styles.xml, so both entries are parsed.
        const std::vector<ZipEntry> entries = ReadZip(ReadFile(folder / output));
        std::string error;
        content[name] = ParsedXml::Parse(EntryData(entries, "content.xml"), false, error);
        ASSERT_TRUE(content[name]) << error;
        styles[name] = ParsedXml::Parse(EntryData(entries, "styles.xml"), false, error);
        ASSERT_TRUE(styles[name]) << error;
    }
    // A paragraph property of the paragraph whose text starts with text.
    const auto property = [&](const char* sample, const std::string& text, const char* name) {
        // The text stands between single quotes in the XPath, so it must not hold an apostrophe.
        // The comparison is true for any paragraph that starts with the text, so the beginning has
        // to be long enough to single one out. Only direct children of office:text count, which
        // leaves out paragraphs inside notes.
        return content[sample]->One(
            "//style:style[@style:name=//office:text/text:p[starts-with(.,'" + text +
            "')]/@text:style-name]/style:paragraph-properties/@" + name);
    };

    const struct {
        const char* sample;
        const char* text;
        const char* align;
        double margin;  // inches
        double height;  // percent
    } paragraphs[] = {
        {"letter", "Quarterly Report", "center", 0, 100},
        {"letter", "Dear reader", "left", 0, 100},
        {"letter", "Sprockets", "left", 0, 100},
        {"letter", "\"Quality", "left", 0.8, 150},
        {"letter", "Yours sincerely", "end", 0, 100},
        {"outline", "1. Introduction", "left", 0, 120},
        {"outline", "Widgets", "left", 0.6, 100},
        {"outline", "1.1 History", "left", 0.4, 120},
        {"outline", "They appeared", "left", 0.9, 100},
        {"outline", "Back at the first level.", "left", 0.6, 100},
        {"outline", "Back at the top.", "left", 0, 100},
        {"outline", "Centred closing line", "center", 0, 200},
    };
    for (const auto& p : paragraphs) {
        SCOPED_TRACE(std::string(p.sample) + ": " + p.text);
        EXPECT_EQ(property(p.sample, p.text, "fo:text-align"), p.align);
        // A margin of 0 must really be written in the style: were the attribute absent, Measure
        // would give -1 and the check would fail. The same goes for a height of 100 on the next
        // line.
        EXPECT_DOUBLE_EQ(Measure(property(p.sample, p.text, "fo:margin-left")), p.margin);
        EXPECT_DOUBLE_EQ(Measure(property(p.sample, p.text, "fo:line-height")), p.height);
    }
    // Every row of the table carries its tab stops: flush right, then on the point.
    for (const char* row : {"Product", "Sprockets", "Gadgets"}) {
        // contains() instead of starts-with() lets the word stand anywhere in the row. The path
        // ends at the tab stops, and the checks add [1] or [2] to choose one.
        const std::string stops = "//style:style[@style:name=//office:text/text:p[contains(.,'" +
                                  std::string(row) + "')]/@text:style-name]//style:tab-stop";
        EXPECT_EQ(content["letter"]->One(stops + "[1]/@style:type"), "right") << row;
        EXPECT_DOUBLE_EQ(Measure(content["letter"]->One(stops + "[1]/@style:position")), 2.5)
            << row;
        EXPECT_EQ(content["letter"]->One(stops + "[2]/@style:char"), ".") << row;
    }
    // A blank line between the title and the text is single spaced and flush left.
    EXPECT_DOUBLE_EQ(
        Measure(content["letter"]->One("//style:style[@style:name=//office:text/text:p[2]/"
                                       "@text:style-name]/style:paragraph-properties/"
                                       "@fo:line-height")),
        100);
    // This shows that paragraph 2, whose line height was just measured, is the blank one.
    EXPECT_EQ(content["letter"]->One("string(//office:text/text:p[2])"), "");

    // The running head and foot are the page's, not body text.
    EXPECT_EQ(styles["letter"]->One("//style:master-page/style:header"),
              "Acme Widgets Ltd. - quarterly letter");
    EXPECT_EQ(styles["letter"]->One("//style:master-page/style:footer"),
              "1 Mill Lane, Springfield");
    // The count is over body paragraphs only, so a head repeated there as ordinary text would show
    // up.
    EXPECT_EQ(content["letter"]->One("count(//office:text/text:p[contains(.,'Acme')])"), "0");

    // Notes anchored where they start: mid-text, at a paragraph's start, after
    // an in-text break, after an attribute pair; the last keeps two paragraphs.
    const ParsedXml& notes = *content["footnotes"];
    EXPECT_EQ(notes.One("count(//text:note)"), "4");
    // Counts paragraphs whose first child element is a note, so with no span before it.
    EXPECT_EQ(notes.One("count(//office:text/text:p[*[1][self::text:note]])"), "2");
    // The parentheses number the notes through the whole document; without them [3] would mean the
    // third note within one parent.
    EXPECT_EQ(notes.One("(//text:note)[3]/text:note-body"), "A note right after a break.");
    EXPECT_EQ(notes.One("count((//text:note)[4]/text:note-body/text:p)"), "2");
    // The string value of a paragraph includes the text of a note inside it, so paragraphs with a
    // note are left out; what remains would be note text that leaked into the body.
    EXPECT_EQ(notes.One("count(//office:text/text:p[not(text:note) and contains(.,'A note')])"),
              "0");
}

// Version 1 clears attributes without reporting it; the next paragraph is
// plain again all the same, as the chunk that starts there says so.
TEST(Program, AttributesClearedByTheVersion1EscapeEndWhereItStands) {
    TempFolder folder;
    const Outcome fodt = Convert(folder.path(), {"--to", "fodt", Sample("version1.msc")});
    ASSERT_EQ(fodt.status, 0) << fodt.err;
    std::string error;
    const std::unique_ptr<ParsedXml> flat = ParsedXml::Parse(fodt.out, false, error);
    ASSERT_TRUE(flat) << error;
    // Returns the start of an XPath to the text properties of a span's style; the caller adds the
    // attribute. The span's text must equal the given text completely, so the checks also depend
    // on where each chunk begins and ends.
    const auto style = [&](const std::string& text) {
        return "//style:style[@style:name=//text:span[.='" + text +
               "']/@text:style-name]/style:text-properties/";
    };
    EXPECT_EQ(flat->One(style("bold") + "@fo:font-weight"), "bold");
    EXPECT_EQ(flat->One(style("underlined") + "@style:text-underline-type"), "single");
    // The spaces at the ends belong to the chunks and must stay, as the whole text of the span is
    // compared.
    for (const char* plain :
         {" and ", " text with escapes.", "A 0x11 breaks the paragraph here."}) {
        EXPECT_EQ(flat->One(style(plain) + "@fo:font-weight"), "") << plain;
        EXPECT_EQ(flat->One(style(plain) + "@style:text-underline-type"), "") << plain;
    }
}

// The three runs share one folder and build on each other: the first makes footnotes.odt, the
// second finds it and refuses, the third replaces it.
TEST(Program, OdtGoesToTheCurrentFolderUnderTheInputsName) {
    TempFolder folder;
    const Outcome first = Convert(folder.path(), {"--to", "odt", Sample("footnotes.msc")});
    ASSERT_EQ(first.status, 0) << first.err;
    // Without -o the package goes to a file, so standard output has to stay empty.
    EXPECT_EQ(first.out, "");
    const std::vector<ZipEntry> entries = ReadZip(ReadFile(folder / "footnotes.odt"));
    std::string error;
    const std::unique_ptr<ParsedXml> content =
        ParsedXml::Parse(EntryData(entries, "content.xml"), false, error);
    ASSERT_TRUE(content) << error;
    EXPECT_EQ(content->One("//text:p[starts-with(.,'The widget')]//text:note//text:p"),
              "See the company archive, box 12.");

    const Outcome again = Convert(folder.path(), {"--to", "odt", Sample("footnotes.msc")});
    // A file in the way counts as a failed document, status 1; status 2 is what the tests expect
    // for a command line that is refused.
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists (--force replaces it)"), std::string::npos) << again.err;
    const Outcome forced =
        Convert(folder.path(), {"--to", "odt", "--force", Sample("footnotes.msc")});
    EXPECT_EQ(forced.status, 0) << forced.err;
}

TEST(Program, TheEncodingOptionNamesTheCodePage) {
    TempFolder folder;
    // Byte 0x82 is é in CP437 and CP850 but a low quotation mark, U+201A, in CP1252, so it tells
    // the code pages apart. Byte 0x15 comes out as § in each case, under CP1252 too. The space
    // between them also ends the first hex escape.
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
        // The options follow the file name here, so the cases also show that they are accepted in
        // that place, in the short form, the long form and the long form with "=".
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome run = Convert(folder.path(), arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.text);
    }
    // An unknown name is refused as a fault of the command line, before any text is written, and
    // the message repeats the name.
    const Outcome unknown = Convert(folder.path(), {"--to", "text", "-e", "NONESUCH", document});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("NONESUCH"), std::string::npos);
}

TEST(Program, SeveralDocumentsIntoAFolderInParallel) {
    TempFolder folder;
    // The path is given in full because the error message is expected to repeat the argument as it
    // was typed.
    const std::string missing = (folder / "missing.msc").string();
    const Outcome run =
        Convert(folder.path(), {"--to", "html", "-j", "3", "-o", "out", Sample("letter.msc"),
                                missing, Sample("tabs.msc"), Sample("outline.msc")});
    // One failed document makes the status 1 for the whole run, yet the ones after it in the list
    // must still be written, as the loop below checks.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    for (const char* name : {"letter.html", "tabs.html", "outline.html"}) {
        EXPECT_NE(ReadFile(folder / "out" / name).find("</html>"), std::string::npos) << name;
    }
    // The message about the missing file has to be the very first thing on standard error; the
    // summary follows on a line of its own and counts 3 of 4.
    EXPECT_EQ(run.err.find("manuscript-convert: " + missing + ": "), 0u) << run.err;
    EXPECT_NE(run.err.find("\nmanuscript-convert: 3 of 4 documents converted, 1 failed\n"),
              std::string::npos)
        << run.err;
    // RunIn sends standard error to a file, so the program does not see a terminal and must not
    // redraw a progress line with carriage returns.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << "progress only on a terminal";

    // Two documents without a folder to put them in are refused as a whole, so not even the first
    // one may appear on standard output.
    const Outcome noFolder =
        Convert(folder.path(), {"--to", "text", Sample("letter.msc"), Sample("tabs.msc")});
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_EQ(noFolder.out, "");
}

TEST(Program, RefusesWhatItCannotDo) {
    TempFolder folder;
    // Command lines to be refused with status 2: a bad number of jobs, an empty output name, no
    // document at all, and a trace combined with -o or --force, which it does not take.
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
    // Help that was asked for is a success, so it goes to standard output with status 0.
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
    const std::unique_ptr<driver::FilterLibrary> filter =
        driver::FilterLibrary::Load(MSF_FILTER, error);
    ASSERT_TRUE(filter) << error;
    // Empty ones included, which the checks before reading would refuse.
    const convert::DocumentReader read = convert::FilterDocumentReader(
        *filter, driver::IoFlavour::k32, {.detect = false, .watch = {}});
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
// and renders their text, the running head and foot included.
TEST(LibreOffice, RendersTheWrittenDocumentsWithTheirRunningText) {
    // The shell's command -v fails for a program that is not found, so the status is 0 only when
    // both are there.
    if (std::system("command -v soffice >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") !=
        0) {
        GTEST_SKIP() << "soffice or pdftotext is not installed (Debian: libreoffice-writer-nogui, "
                        "poppler-utils)";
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
                                  "--convert-to", "pdf", "--outdir", format, output});
        // The timeout command ends with a status of its own, not 0, when the 300 seconds are over,
        // so a soffice that hangs fails here.
        ASSERT_EQ(opened.status, 0) << opened.out << opened.err;
        // Each format has its own output folder, as both PDFs are called letter.pdf. The final "-"
        // sends the text to standard output, from where RunIn collects it.
        const Outcome rendered = RunIn(
            folder.path(), {"pdftotext", "-layout", std::string(format) + "/letter.pdf", "-"});
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        const std::string& text = rendered.out;
        // In the order in which they must appear on the page: the running head first, the foot
        // last.
        const std::vector<const char*> lines = {"Acme Widgets Ltd. - quarterly letter",
                                                "Quarterly Report",
                                                "Sprockets",
                                                "$14,400.00",
                                                "The Board",
                                                "1 Mill Lane, Springfield"};
        size_t at = 0;
        for (const char* line : lines) {
            const size_t found = text.find(line, at);
            EXPECT_NE(found, std::string::npos) << format << ": " << line << " in order in\n"
                                                << text;
            // The next search starts from here, which is what enforces the order. After a missing
            // line the position stays where it was, so the remaining lines are still checked from
            // the last one found.
            if (found != std::string::npos) at = found;
        }
    }
}

}  // namespace
}  // namespace convert_test

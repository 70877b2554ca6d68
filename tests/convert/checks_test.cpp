// What the program checks and learns of a document before and while the
// filter reads it: the refusals, the census of the filter's reports and the
// warnings it gives, the progress line, and --info's two forms.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "decoded_script.h"
#include "host/convert/document_facts.h"
#include "host/convert/input_checks.h"
#include "host/convert/names.h"
#include "host/driver/memory_host_io.h"
#include "host/program/document_info.h"
#include "host/program/read_progress.h"

namespace convert_test {
namespace {

using namespace std::string_literals;
using convert::DocumentFacts;

TEST(InputChecks, RefusesWhatCannotBeADocument) {
    const std::string tar = std::string(257, 'x') + "ustar";
    const struct {
        uint64_t size;
        std::string head;
        bool detect;
        const char* refusal;  // "" for none
    } cases[] = {
        {467, "*R2\r\nFTL0100\r\n", true, ""},
        {9, "\0\0\0*B\r\nT\0"s, true, "(no version or body line at its start)"},
        {3, "TXT", false, ""},
        {0, "", true, "not a Lotus Manuscript document (it is empty)"},
        {0, "", false, ""},
        {100,
         "\x7F"
         "ELF\2\1\1",
         true, "(looks like an ELF program or library)"},
        {100, "MZ\x90\0", true, "(looks like a DOS or Windows program)"},
        {100, "PK\3\4\x14\0"s, true, "(looks like a ZIP archive (or an OpenDocument"},
        {100, "%PDF-1.4\n", true, "(looks like a PDF document)"},
        {100, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0"s, true, "(looks like an OLE compound"},
        {100, "\x1F\x8B\x08\0"s, true, "(looks like gzip-compressed data)"},
        {100, "\x89PNG\r\n\x1A\n", true, "(looks like a PNG image)"},
        {100, "\xFF\xD8\xFF\xE0", true, "(looks like a JPEG image)"},
        {100, "GIF89a", true, "(looks like a GIF image)"},
        {100, "\xFF\xFE*\0R\0"s, true, "(looks like UTF-16 text)"},
        {100, "\xFE\xFF\0*\0R"s, true, "(looks like UTF-16 text)"},
        {600, tar, true, "(looks like a tar archive)"},
        {100, "<!DOCTYPE HTML>\n<html>", true, "(looks like an HTML page)"},
        {100, "<?xml version=\"1.0\"?>", true, "(looks like an XML document)"},
        {100, "\xFFWPC", true, "(looks like a WordPerfect document)"},
        {100, "%PDF-1.4\n", false, ""},
        {(uint64_t(1) << 31) - 1, "*R2\r\n", true, ""},
        {uint64_t(1) << 31, "*R2\r\n", false, "the format's offsets cannot address 2 GiB or more"},
        {(uint64_t(4) << 30) + (1 << 20), "", false, "too large (4.0 GiB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.head) + " of " + std::to_string(c.size));
        const std::string refusal = convert::InputRefusal(c.size, c.head, c.detect);
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            EXPECT_EQ(refusal.find('\n'), std::string::npos);
        }
    }
}

// The table that the LibreOffice extension's detection is tested with too.
TEST(InputChecks, TakesAFileByItsFirstLineAsTheSharedTableSays) {
    std::ifstream table(MSF_DETECTION_TABLE);
    ASSERT_TRUE(table) << MSF_DETECTION_TABLE;
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::string head;
        for (size_t i = tab + 1; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                head += line[i];
                continue;
            }
            const char e = line[++i];
            if (e == 'r')
                head += '\r';
            else if (e == 'n')
                head += '\n';
            else if (e == '0')
                head += '\0';
            else if (e == 'x') {
                head += char(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else
                head += e;
        }
        SCOPED_TRACE(line);
        EXPECT_EQ(convert::StartsAsDocument(head), line.starts_with("yes"));
        ++cases;
    }
    EXPECT_GT(cases, 10);
}

TEST(Names, OnlyWhatIsNoTextOrCouldMisleadIsEscaped) {
    const struct {
        std::string bytes;
        const char* written;
    } cases[] = {
        {"LETTER.MSC", "LETTER.MSC"},
        {"Brief an M\xC3\xBCller.msc", "Brief an M\xC3\xBCller.msc"},  // UTF-8 stays
        {"BRIEF\x84.MSC", "BRIEF\\x84.MSC"},                           // CP437
        {"a\nb\tc\x1B[31m\x7F", "a\\x0Ab\\x09c\\x1B[31m\\x7F"},        // controls
        {"c1\xC2\x85", "c1\\xC2\\x85"},                                // a C1 control
        {"back\\slash", "back\\\\slash"},
        {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82",  // overlong, surrogate, too high, cut
         "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80 \\xE2\\x82"},
        {"\xF0\x9F\x93\x84 \xE2\x94\x8C", "\xF0\x9F\x93\x84 \xE2\x94\x8C"},
    };
    for (const auto& c : cases) EXPECT_EQ(convert::EscapedName(c.bytes), c.written) << c.bytes;
}

TEST(InputChecks, TheVersionIsTheDigitOfALeadingStarRLine) {
    EXPECT_EQ(convert::VersionDigit("*R2\r\n*B"), 2);
    EXPECT_EQ(convert::VersionDigit("*R1"), 1);
    // Without a digit after *R there is no version, and that is told apart from a version 0.
    EXPECT_EQ(convert::VersionDigit("*R\r\n"), std::nullopt);
    // A *R2 line counts only as the very first line; after another line it is ordinary content.
    EXPECT_EQ(convert::VersionDigit("*B\r\n*R2"), std::nullopt);
    EXPECT_EQ(convert::VersionDigit(""), std::nullopt);
}

// The head's region of kHeadAndNote starts at 100 (its note's at 300), as
// the document's own lines would tell.
convert::RunningRegion HeadAt100(int32_t offset) {
    // Never answers kFoot, so every census here must find runningFoot false.
    return offset == 100 ? convert::RunningRegion::kHead : convert::RunningRegion::kNone;
}

DocumentFacts Census(const Script& script, int16_t lastResult) {
    DocumentFacts facts;
    convert::DocumentCensus census(facts);
    PlayDecoded(script, {&census}, HeadAt100, lastResult);
    return facts;
}

// A running head's region opens among the header's lines and reports
// nothing of its own; its paragraph ends after the region does. A note
// opens inside the text and reports every attribute off.
const Script kHeadAndNote = Script::DocumentStart()
                                .RegionStart()
                                .Text("Acme")
                                .RegionEnd()
                                .Align(1)
                                .ParagraphEnd()
                                .Text("Widgets")
                                .RegionStart(300)
                                .AllOff()
                                .Text("note")
                                .ParagraphEnd()
                                .RegionEnd()
                                .Text(" since.")
                                .ParagraphEnd()
                                .ParagraphEnd()
                                .Text("Last");

TEST(DocumentCensus, CountsBodyParagraphsAndNotes) {
    const DocumentFacts whole = Census(Script(kHeadAndNote).ParagraphEnd().DocumentEnd(), 0);
    EXPECT_EQ(whole.paragraphs, 3u);  // the empty one counts
    EXPECT_EQ(whole.notes, 1u);
    EXPECT_TRUE(whole.runningHead);
    EXPECT_FALSE(whole.runningFoot);
    EXPECT_TRUE(whole.endedCleanly());
    EXPECT_TRUE(convert::Warnings(whole).empty());
}

TEST(DocumentCensus, ADamagedEndEarnsOneWarningForWhatShows) {
    const auto warnings = [](const DocumentFacts& facts) {
        std::string all;
        for (const std::string& w : convert::Warnings(facts)) all += w + "|";
        return all;
    };
    // Cut in the last paragraph's text: that paragraph still counts.
    const DocumentFacts inText = Census(Script(kHeadAndNote).DocumentEnd(), -1);
    EXPECT_EQ(inText.paragraphs, 3u);
    EXPECT_EQ(warnings(inText), "the document ends inside a paragraph (cut short?)|");

    const DocumentFacts inNote = Census(kHeadAndNote.Prefix(31).DocumentEnd(), -1);
    EXPECT_EQ(inNote.notes, 1u);
    EXPECT_EQ(inNote.paragraphs, 1u);
    EXPECT_EQ(warnings(inNote),
              "the document ends inside a paragraph (cut short?)|"
              "the document ends with a note still open|");
    EXPECT_FALSE(inNote.endedCleanly());

    // The note's region end at once before the document-end break: when the
    // document ended among control lines, that end closed the note.
    const DocumentFacts cutAfterNote = Census(kHeadAndNote.Prefix(35).DocumentEnd(), 0);
    EXPECT_EQ(warnings(cutAfterNote), "the document ends with a note still open|");
    EXPECT_FALSE(cutAfterNote.endedCleanly());
    const DocumentFacts noteThenCutInText = Census(kHeadAndNote.Prefix(35).DocumentEnd(), -1);
    EXPECT_EQ(warnings(noteThenCutInText), "the document ends inside a paragraph (cut short?)|");

    const DocumentFacts inHead = Census(kHeadAndNote.Prefix(8).DocumentEnd(), -1);
    EXPECT_EQ(inHead.notes, 0u);
    EXPECT_NE(warnings(inHead).find("inside a running head or foot"), std::string::npos);

    const DocumentFacts unended = Census(kHeadAndNote, 0);
    EXPECT_NE(warnings(unended).find("did not end the document"), std::string::npos);
}

TEST(ReadProgress, ShowsTheShareReadAtMostEachIntervalAndClearsIt) {
    using program::ReadProgress;
    ReadProgress::Clock::time_point now{};
    const auto step = ReadProgress::kInterval / 5;
    std::ostringstream err;
    const std::string document(1000, 'x');
    driver::MemoryHostIo host(document);
    {
        ReadProgress progress(err, "long.msc", document.size(), [&] { return now; });
        HostIo* io = progress.Watch(host.io());
        EXPECT_EQ(io->seek64, nullptr) << "offers what the host offers";
        char buffer[100];
        uint32_t delivered = 0;
        for (int i = 0; i < 10; ++i) {
            io->read(io, buffer, sizeof buffer, &delivered);
            now += step;
        }
        EXPECT_EQ(host.position, 1000u);
        // Shown once the first interval is over, not yet again.
        EXPECT_EQ(err.str(), "\r\033[Klong.msc: 60% read");
        io->seek(io, 0, 0);
        io->read(io, buffer, sizeof buffer, &delivered);
        now += 2 * step;
        io->read(io, buffer, sizeof buffer, &delivered);  // still the furthest: 100%
    }
    EXPECT_EQ(err.str(), "\r\033[Klong.msc: 60% read\r\033[Klong.msc: 100% read\r\033[K");

    std::ostringstream quick;
    {
        ReadProgress progress(quick, "short.msc", document.size(), [&] { return now; });
        HostIo* io = progress.Watch(host.io());
        char buffer[100];
        uint32_t delivered = 0;
        io->seek(io, 0, 0);
        io->read(io, buffer, sizeof buffer, &delivered);
    }
    EXPECT_EQ(quick.str(), "") << "a document read at once shows nothing";
}

TEST(DocumentInfo, KeyValueLinesOrOneJsonObjectADocument) {
    const program::FactsReader read = [](const std::filesystem::path& input, DocumentFacts& facts,
                                         std::string& error) {
        if (input == "missing.msc") {
            error = "cannot open missing.msc";
            return false;
        }
        facts.size = 467;
        facts.paragraphs = 9;
        facts.documentEnded = true;
        if (input == "v1.msc") facts.version = 1, facts.runningHead = true;
        if (input == "cut \"2\".msc") facts.endedInText = true;
        return true;
    };
    const std::vector<std::filesystem::path> inputs = {"v1.msc", "missing.msc", "cut \"2\".msc"};
    std::ostringstream out, err;
    EXPECT_EQ(program::PrintDocumentInfo(inputs, false, read, out, err), 1);
    EXPECT_EQ(out.str(),
              "file: v1.msc\nsize: 467\nversion: 1\nparagraphs: 9\nnotes: 0\nrunning head: yes\n"
              "running foot: no\nended cleanly: yes\n"
              "\n"
              "file: cut \"2\".msc\nsize: 467\nversion: none\nparagraphs: 9\nnotes: 0\n"
              "running head: no\nrunning foot: no\nended cleanly: no\n");
    EXPECT_EQ(err.str(), "manuscript-convert: missing.msc: cannot open missing.msc\n");

    std::ostringstream json, jsonErr;
    EXPECT_EQ(program::PrintDocumentInfo(inputs, true, read, json, jsonErr), 1);
    EXPECT_EQ(
        json.str(),
        "{\"file\":\"v1.msc\",\"size\":467,\"version\":1,\"paragraphs\":9,\"notes\":0,"
        "\"running_head\":true,\"running_foot\":false,\"ended_cleanly\":true}\n"
        "{\"file\":\"cut \\\"2\\\".msc\",\"size\":467,\"version\":null,\"paragraphs\":9,"
        "\"notes\":0,\"running_head\":false,\"running_foot\":false,\"ended_cleanly\":false}\n");
}

}  // namespace
}  // namespace convert_test

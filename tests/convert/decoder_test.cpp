// The report decoder against tables of report sequences: which events each
// gives (what the reports mean, before anything is written), and the
// running-region finder against documents whose text holds CR LF and "P".
#include <gtest/gtest.h>

#include <string>

#include "decoded_script.h"
#include "host/convert/report_decoder.h"
#include "host/convert/running_regions.h"

namespace convert_test {
namespace {

using convert::DocumentEnd;
using convert::RunningRegion;
using namespace std::string_literals;

// Regions of the parser at these offsets are running text; at any other a
// note.
constexpr int32_t kHeadAt = 10;
constexpr int32_t kFootAt = 20;

RunningRegion RunningRegionAt(int32_t offset) {
    return offset == kHeadAt   ? RunningRegion::kHead
           : offset == kFootAt ? RunningRegion::kFoot
                               : RunningRegion::kNone;
}

// The events as one line: text as it is, "|" a paragraph end, "(" ")" a
// note, "{H" "{F" "}" running text, "<a:2 3>" the attributes in force,
// "#" the end and what was open then.
struct EventLog final : convert::DocumentEvents {
    std::string log;
    convert::ParagraphFormat format;

    void Attributes(const convert::AttributeSet& attributes) override {
        log += "<a:";
        for (size_t code = 0; code < attributes.size(); ++code)
            if (attributes[code]) log += (log.back() == ':' ? "" : " ") + std::to_string(code);
        log += ">";
    }
    void Format(const convert::ParagraphFormat& f) override { format = f; }
    void Text(std::span<const uint16_t> codes) override {
        for (uint16_t code : codes) log += char(code);
    }
    void SpecialChar(uint16_t code) override { log += "<s" + std::to_string(code) + ">"; }
    void ParagraphEnd() override { log += "|"; }
    void NoteStart() override { log += "("; }
    void NoteEnd() override { log += ")"; }
    void RunningStart(RunningRegion which) override {
        log += which == RunningRegion::kHead ? "{H" : "{F";
    }
    void RunningEnd() override { log += "}"; }
    void Ended(const DocumentEnd& end) override {
        log += "#";
        if (!end.reported) log += " unended";
        if (end.inText) log += " text";
        if (end.noteOpen) log += " note";
        if (end.regionOpen) log += " region";
    }
};

std::string Events(const Script& script, int16_t lastResult = 0) {
    EventLog events;
    PlayDecoded(script, {&events}, RunningRegionAt, lastResult);
    return events.log;
}

TEST(ReportDecoder, RegionsBreaksAndTheEndMeanWhatTheFilterDid) {
    const struct {
        const char* name;
        Script script;
        int16_t lastResult;
        const char* events;
    } cases[] = {
        {"an inline region is a note; its end puts the attributes back",
         Script()
             .On(kBold)
             .Text("a")
             .RegionStart()
             .AllOff()
             .Text("n")
             .ParagraphEnd()
             .RegionEnd()
             .Text("b")
             .ParagraphEnd()
             .DocumentEnd(),
         0, "<a:2>a(<a:>n|)<a:2>b|#"},
        {"a head's region takes the break after its end",
         Script()
             .RegionStart(kHeadAt)
             .Text("h")
             .RegionEnd()
             .ParagraphEnd()
             .RegionStart(kFootAt)
             .Text("f")
             .RegionEnd()
             .Align(1)
             .ParagraphEnd()
             .Text("b")
             .ParagraphEnd()
             .DocumentEnd(),
         0, "{Hh}{Ff}b|#"},
        {"content after a head's end: the break is the body's",
         Script().RegionStart(kHeadAt).Text("h").RegionEnd().Text("t").ParagraphEnd().DocumentEnd(),
         0, "{Hh}t|#"},
        {"a region of the parser's that is no running text is a note",
         Script().RegionStart(30).Text("r").RegionEnd().ParagraphEnd().DocumentEnd(), 0, "(r)|#"},
        {"a region inside a note stays flat; an end too many is ignored",
         Script()
             .Text("a")
             .RegionStart()
             .AllOff()
             .Text("n")
             .RegionStart()
             .AllOff()
             .Text("m")
             .RegionEnd()
             .RegionEnd()
             .RegionEnd()
             .Text("b")
             .ParagraphEnd()
             .DocumentEnd(),
         0, "a(nm)b|#"},
        {"a note inside a head stays flat; the forgotten head ends at its paragraph's break",
         Script()
             .RegionStart(kHeadAt)
             .Text("H")
             .RegionStart()
             .AllOff()
             .Text("n")
             .RegionEnd()
             .Text("x")
             .ParagraphEnd()
             .Text("body")
             .ParagraphEnd()
             .DocumentEnd(),
         0, "{HHnx}body|#"},
        {"reports after the document end are ignored",
         Script().Text("a").DocumentEnd().Text("late").ParagraphEnd().RegionStart(), 0, "a#"},
        {"a note that the end among control lines closed",
         Script()
             .Text("a")
             .RegionStart()
             .AllOff()
             .Text("n")
             .ParagraphEnd()
             .RegionEnd()
             .DocumentEnd(),
         0, "a(n|)# note"},
        {"a note that closed itself before the data ended in text",
         Script().Text("a").RegionStart().AllOff().Text("n").RegionEnd().DocumentEnd(), -1,
         "a(n)# text"},
        {"a note closed long before the end",
         Script().RegionStart().AllOff().Text("n").RegionEnd().Text("a").DocumentEnd(), 0, "(n)a#"},
        {"a note still open when the data ended in text",
         Script().Text("a").RegionStart().AllOff().Text("n").DocumentEnd(), -1, "a(n)# text note"},
        {"a head still open", Script().RegionStart(kHeadAt).Text("h").DocumentEnd(), -1,
         "{Hh}# text region"},
        {"no document end", Script().Text("a"), 0, "a# unended"},
    };
    for (const auto& c : cases) EXPECT_EQ(Events(c.script, c.lastResult), c.events) << c.name;
}

// Paragraph settings are differences from the last report: one running
// format; and each chunk start reports the attributes in force afresh.
TEST(ReportDecoder, KeepsOneRunningFormatAndTakesAttributesAfreshEachChunk) {
    EventLog events;
    convert::ReportDecoder decoder({&events}, true);
    decoder.BeginChunk();
    Script()
        .Align(3)
        .Indents(720, -360)
        .Tabs({{4, '.', 0, 1440}})
        .Spacing(360)
        .Align(2)
        .On(kBold)
        .On(kItalic)
        .PlayInto(decoder);
    EXPECT_EQ(events.format.alignment, 2);
    EXPECT_EQ(events.format.leftMargin, 720);
    EXPECT_EQ(events.format.firstIndent, -360);
    EXPECT_EQ(events.format.lineSpacing, 360);
    ASSERT_EQ(events.format.tabs.size(), 1u);
    EXPECT_EQ(events.format.tabs[0].alignChar, '.');
    EXPECT_EQ(decoder.Break(1, 0), 1);  // a writer's chunk may end at a paragraph end
    decoder.BeginChunk();
    Script().On(kItalic).PlayInto(decoder);
    EXPECT_EQ(events.log, "<a:2><a:2 3>|<a:><a:3>");

    EventLog counted;
    convert::ReportDecoder inOneGo({&counted}, false);
    EXPECT_EQ(inOneGo.Break(1, 0), 0);
}

// The offset the filter reports for the region of the "T" that starts at
// text's first occurrence in document.
int32_t RegionOffset(const std::string& document, const std::string& text) {
    return int32_t(document.find("T" + text) + 1);
}

TEST(RunningRegionFinder, ReadsLinesOnlyWhereTheFilterReadsControlLines) {
    const struct {
        const char* name;
        std::string document;
        std::vector<std::pair<std::string, RunningRegion>> regions;  // in order
    } cases[] = {
        {"a foot's text holding CR LF and a line starting PHB",
         "*R2\r\nPFB\r\nTFoot one\r\nPHB is text of the foot\0\r\nTFoot two\0\r\n*B\r\n"
         "TBody text.\0\r\n*E\r\n"s,
         {{"Foot one", RunningRegion::kFoot}, {"Foot two", RunningRegion::kFoot}}},
        {"a head and a foot, each holding CR LF lines starting with P",
         "*R2\r\nPHB\r\nTHead one\r\nPFB is head text\r\nP\0\r\nTHead two\0\r\nPFB\r\n"
         "TFoot one\r\nPHB is foot text\0\r\nTFoot two\0\r\n*B\r\nTBody\0\r\n*E\r\n"s,
         {{"Head one", RunningRegion::kHead},
          {"Head two", RunningRegion::kHead},
          {"Foot one", RunningRegion::kFoot},
          {"Foot two", RunningRegion::kFoot}}},
        {"P lines: a digit, and what is not HB or FB",
         "*R2\r\nP9FB\r\nTa\0\r\nPH\r\nTb\0\r\nP0HB\r\nTc\0\r\nPHX\r\nTd\0\r\n"s,
         {{"a", RunningRegion::kFoot},
          {"b", RunningRegion::kFoot},
          {"c", RunningRegion::kFoot},
          {"d", RunningRegion::kFoot}}},
        {"no P line", "*R2\r\nTa\0\r\n"s, {{"a", RunningRegion::kNone}}},
        {"a P line inside an inline group of a line, and inside a skipped group of text",
         "*R2\r\nPHB\r\n+\x13"
         "1\r\nPFB\x13)\r\nTa\x13"
         "25\0\r\nPFB\r\n\x13)\0\r\nTb\0\r\n"s,
         {{"a", RunningRegion::kHead}, {"b", RunningRegion::kHead}}},
        {"an inline region's own control lines are read",
         "*R2\r\nPHB\r\nTa\x13"
         "1 \r\nPFB\r\nTnote\0\r\nTmore\x13)\0\r\n*R2\r\nTb\0\r\n"s,
         {{"a", RunningRegion::kHead}, {"b", RunningRegion::kFoot}}},
        {"operands of attribute pairs are no NUL",
         "*R2\r\nPHB\r\nTa\x12\0\0\r\nPFB\r\nx\0\r\nTb\0\r\n"s,
         {{"a", RunningRegion::kHead}, {"b", RunningRegion::kHead}}},
    };
    for (const auto& c : cases) {
        convert::RunningRegionFinder finder(convert::BytesOfMemory(c.document));
        for (const auto& [text, region] : c.regions)
            EXPECT_EQ(finder.At(RegionOffset(c.document, text)), region) << c.name << ": " << text;
        // Asked again from the top, the finder reads again.
        const auto& [first, region] = c.regions.front();
        EXPECT_EQ(finder.At(RegionOffset(c.document, first)), region) << c.name;
    }
}

}  // namespace
}  // namespace convert_test

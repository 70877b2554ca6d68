// The control lines between paragraph texts: what each line kind does to the
// state, where a line ends, where text starts, the recorded offsets, the
// named-definition area of the header part and the "T" line's reports.
#include "definitions/control_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_harness.h"
#include "parser_calls.h"
#include "text/attributes.h"

using definitions_test::ReadLines;
using harness::Harness;
using manuscript::kBodyText;
using manuscript::kHeaderLines;
using manuscript::kParagraphLines;
using Log = std::vector<std::string>;
using namespace std::string_literals;

namespace {

// Offset of the byte after the last "T" of a document: where its text starts.
uint32_t AfterLastT(const std::string& document) {
    return uint32_t(document.rfind('T') + 1);
}

// The field a case checks, as an int: the save block's fields are those
// that the host's copy of the state holds.
using Field = int (*)(const FilterInstance&);
#define FIELD(path) [](const FilterInstance& f) { return int(f.path); }

struct LineCase {
    std::string lines;
    Field field;
    int expected;
    int16_t result = 1;  // 1 cases end at a "T" line, with scanMode 2
    int levelMode = 0;
};

TEST(ControlLines, EachLineKindChangesItsField) {
    const LineCase cases[] = {
        {"+\r\nT", FIELD(save.nestLevel), 1},
        {"+\r\n+\r\n-\r\nT", FIELD(save.nestLevel), 1},
        {"+x\r\nT", FIELD(save.nestLevel), 1},
        {"-\r\nT", FIELD(save.nestLevel), 65535},
        {"-\r\n+\r\nT", FIELD(save.nestLevel), 0},
        {"*R1\r\n", FIELD(state.formatVersion), 1, -1},
        {"*R1\r\n", FIELD(save.scanMode), kHeaderLines, -1},
        {"*R\r\n", FIELD(state.formatVersion), 0, -1},
        {"*R12\r\n", FIELD(state.formatVersion), 1, -1},
        {"*X\r\n+\r\nT", FIELD(save.nestLevel), 1},
        {"*\r\n+\r\nT", FIELD(save.nestLevel), 1},
        {"BL07\r\nT", FIELD(state.bBlock.leftAdjust), 7},
        {"BL123\r\nT", FIELD(state.bBlock.leftAdjust), 12},
        {"BFI2\r\nT", FIELD(state.bBlock.indentMode), 2},
        {"BM05\r\nBR05\r\nT", FIELD(state.bBlock.leftAdjust), -1},
        {"BX\r\nT", FIELD(save.bDefOffset), 0},
        {"CL07\r\nT", FIELD(state.cBlock.leftAdjust), 7},
        {"CFJ2\r\nT", FIELD(state.cBlock.alignment), '2'},
        {"CW01\r\nT", FIELD(save.stateFlags), 3},
        {"CR05\r\nT", FIELD(state.cBlock.leftAdjust), -1},
        {"CX\r\nT", FIELD(save.cDefOffset), 0},
        {"FHL0150\r\nT", FIELD(save.hLevels[0].lineSpacing), 150},
        {"FTL0150\r\nT", FIELD(save.tLevels[0].lineSpacing), 150},
        {"F3HI2\r\nT", FIELD(save.hLevels[3].indentMode), 2},
        {"F9TJ1\r\nT", FIELD(save.tLevels[9].alignment), '1'},
        {"F0HL0150\r\nT", FIELD(save.hLevels[0].lineSpacing), 100},
        {"FSL0150\r\nT", FIELD(state.bBlock.lineSpacing), 150},
        {"F5SL0150\r\nT", FIELD(state.bBlock.lineSpacing), 150},
        {"FI-05\r\nT", FIELD(state.levelIndentBase), -5},
        {"FI12\r\nT", FIELD(state.levelIndentBase), 12},
        {"F3I7X\r\nT", FIELD(state.levelIndentSteps[2]), 7},
        {"F3I-7\r\nT", FIELD(state.levelIndentSteps[2]), -7},
        {"F9I12\r\nT", FIELD(state.levelIndentSteps[8]), 12},
        {"F2I\r\nT", FIELD(state.levelIndentSteps[1]), 0},
        {"FX\r\n+\r\nT", FIELD(save.nestLevel), 1},
        {"PHB\r\nT", FIELD(save.regionTrigger), 8},
        {"PFB\r\nT", FIELD(save.regionTrigger), 16},
        {"P2HB\r\nT", FIELD(save.regionTrigger), 8},
        {"P0HB\r\nT", FIELD(save.regionTrigger), 0},
        {"PHX\r\nT", FIELD(save.regionTrigger), 0},
        {"PHB\r\nPFB\r\nT", FIELD(save.regionTrigger), 16},
        {"PHB\r\nPX\r\nT", FIELD(save.regionTrigger), 8},
        {"PH\r\n+\r\nT", FIELD(save.nestLevel), 1},  // the CR put back still ends the line
        {"P\r\n+\r\nT", FIELD(save.nestLevel), 1},
        // The 0x13 put back opens an inline group and is read again inside it.
        {"PH\x13)\r\n+\r\nT", FIELD(save.nestLevel), 1},
        {"S\r\nT", FIELD(save.useHLevels), 0},
        {"S\r\nT", FIELD(save.useHLevels), 1, 1, 1},
        {"SB3\r\nT", FIELD(save.useHLevels), 0, 1, 1},
        {"SB2\r\nT", FIELD(save.useHLevels), 1, 1, 1},
        {"SX3\r\nT", FIELD(save.useHLevels), 1, 1, 1},
        {"\r\n+\r\n\r\nT", FIELD(save.nestLevel), 1},
        {"XYZ\r\n+\r\nT", FIELD(save.nestLevel), 1},
    };
    for (const LineCase& c : cases) {
        Harness h(c.lines);
        h.save().scanMode = kParagraphLines;
        h.state().levelMode = c.levelMode;
        EXPECT_EQ(ReadLines(h), c.result) << c.lines;
        EXPECT_EQ(c.field(*h.inst), c.expected) << c.lines;
        if (c.result == 1) {
            EXPECT_EQ(h.save().scanMode, kBodyText) << c.lines;
        }
    }
}

// A line ends only at CR directly followed by LF; every case holds two "+"
// lines or more, and the level counts those that were read as lines.
TEST(ControlLines, LineEndsOnlyAtCrLf) {
    const std::pair<std::string, int> cases[] = {
        {"X\n+\r\n+\r\nT", 1},     // a lone LF: the next line goes with this one
        {"+\n+\r\n+\r\nT", 2},     //
        {"CF\r\n+\r\n+\r\nT", 1},  // the CR is the definition letter
        {"BF\r\n+\r\n+\r\nT", 1},
        {"CFJ\r\n+\r\n+\r\nT", 1},  // the CR is the alignment byte
        {"BFJ\r\n+\r\n+\r\nT", 1},
        {"X\r\r\n+\r\nT", 1},
        {"X\rY\r\n+\r\n+\r\nT", 2},
        {"X\x13"
         "A\r\n+\x13)\r\n+\r\nT",
         1},  // an inline group runs over the CR LF
        {"+\x13"
         "A\x13"
         "B\x13)\x13)\r\n+\r\nT",
         2},
        {"+\x13"
         "A\x13"
         "B\x13)\r\n+\r\n\x13)\r\n+\r\nT",
         2},
        // 0x13 0x13 opens a nested group; its second 0x13 is not looked at again
        {"+\x13\x13\x13)\r\n+\r\n\x13)\r\n\x13)\r\n+\r\nT", 2},
    };
    for (const auto& [lines, level] : cases) {
        Harness h(lines);
        h.save().scanMode = kParagraphLines;
        EXPECT_EQ(ReadLines(h), 1) << lines;
        EXPECT_EQ(h.save().nestLevel, level) << lines;
        EXPECT_EQ(h.Offset(), AfterLastT(lines)) << lines;
    }
}

TEST(ControlLines, EndOfDataOrStarEEndsTheDocument) {
    const std::pair<std::string, int> cases[] = {
        {"", 0},
        {"+\r\n", 1},
        {"+", 1},
        {"+\r", 1},
        {"X\x13"
         "A",
         0},
        {"X\x13", 0},
        {"X\x13"
         "A\x13",
         0},
        {"+\r\n*E\r\n+\r\nT", 1},
        {"*Ex", 0},
    };
    for (const auto& [lines, level] : cases) {
        Harness h(lines);
        h.save().scanMode = kParagraphLines;
        EXPECT_EQ(ReadLines(h), -1) << lines;
        EXPECT_EQ(h.save().nestLevel, level) << lines;
        EXPECT_EQ(h.save().scanMode, kParagraphLines) << lines;
    }
    Harness h("*E\r\n+\r\n");
    ReadLines(h);
    EXPECT_EQ(h.Offset(), 2u);  // the rest of the "*E" line is not read
}

TEST(ControlLines, StarBSwitchesToTheBody) {
    struct Case {
        std::string lines;
        int levelModeBefore;
        int levelModeAfter;
    };
    const Case cases[] = {
        {"*B\r\n", 0, 0},
        {"*B1\r\n", 0, 1},
        {"*B2\r\n", 0, 0},
        {"*B2\r\n", 1, 1},  // never cleared
        {"BL05\r\nCL03\r\n*B\r\n", 0, 0},
    };
    for (const Case& c : cases) {
        Harness h(c.lines + "+\r\nT");
        h.state().levelMode = c.levelModeBefore;
        h.save().bDefOffset = 7;
        h.save().cDefOffset = 8;
        h.save().attrFlags = 0x0105;
        EXPECT_EQ(ReadLines(h), 1) << c.lines;
        EXPECT_EQ(h.save().scanMode, kParagraphLines) << c.lines;
        EXPECT_EQ(h.state().levelMode, c.levelModeAfter) << c.lines;
        EXPECT_EQ(h.save().bDefOffset, -1) << c.lines;
        EXPECT_EQ(h.save().cDefOffset, -1) << c.lines;
        EXPECT_EQ(h.save().attrFlags, 0) << c.lines;
        EXPECT_TRUE(h.log.empty()) << c.lines;
        EXPECT_EQ(h.Offset(), c.lines.size()) << c.lines;  // the call ends after that line
        EXPECT_EQ(h.save().nestLevel, 0) << c.lines;
    }
}

TEST(ControlLines, TextStartsAtTheVersionsTextByteOrAtT) {
    struct Case {
        std::string lines;
        int level;
        uint32_t textStart;  // 0: after the last "T"
    };
    const Case cases[] = {
        {"+\r\n\x13x", 1, 3},  // version 2: 0x13 is put back for the body scan
        {"+\r\n\xFF"
         "ab\r\n+\r\nTx",
         2, 0},
        {"*R1\r\n+\r\n\xFFx", 1, 8},
        {"*R1\r\n+\r\n\x13"
         "A\r\n\x13)\r\n+\r\nTx",
         2, 0},  // the group is skipped whole
        {"*R\r\n+\r\n\x13"
         "A\x13)\r\n\xFF\r\n+\r\nTx",
         2, 0},  // version 0: only "T"
        {"*R3\r\n+\r\n\x13"
         "A\x13)\r\n\xFF\r\n+\r\nTx",
         2, 0},
    };
    for (const Case& c : cases) {
        Harness h(c.lines);
        h.save().scanMode = kParagraphLines;
        EXPECT_EQ(ReadLines(h), 1) << c.lines;
        EXPECT_EQ(h.save().scanMode, kBodyText) << c.lines;
        EXPECT_EQ(h.save().nestLevel, c.level) << c.lines;
        EXPECT_EQ(h.Offset(), c.textStart ? c.textStart : AfterLastT(c.lines)) << c.lines;
    }
}

// The first "B" and the first "C" line of a call record their offsets; the
// first "B" line resets bBlock, and every "B" line of the group fills it.
TEST(ControlLines, RecordsTheOffsetsOfTheFirstBAndCLines) {
    const std::string lines = "+\r\nBFL0150\r\nCFJ1\r\nBL05\r\nCL03\r\nT";
    for (uint16_t regionKind : {manuscript::kNoRegion, manuscript::kInlineRegion}) {
        Harness h(lines);
        h.save().scanMode = kParagraphLines;
        h.save().regionKind = regionKind;
        h.save().bDefOffset = 99;
        h.save().cDefOffset = 98;
        h.state().bBlock.indentMode = 2;
        h.state().cBlock.indentMode = 2;
        EXPECT_EQ(ReadLines(h), 1);
        const auto& state = h.state();
        bool inline_region = regionKind == manuscript::kInlineRegion;
        EXPECT_EQ(h.save().bDefOffset, inline_region ? 99 : 3) << regionKind;
        EXPECT_EQ(h.save().cDefOffset, inline_region ? 98 : 12) << regionKind;
        EXPECT_EQ(state.bBlock.indentMode, inline_region ? 2 : -1) << regionKind;
        EXPECT_EQ(state.bBlock.lineSpacing, 150) << regionKind;
        EXPECT_EQ(state.bBlock.leftAdjust, 5) << regionKind;
        EXPECT_EQ(state.cBlock.indentMode, 2) << regionKind;  // never reset here
        EXPECT_EQ(state.cBlock.alignment, '1') << regionKind;
        EXPECT_EQ(state.cBlock.leftAdjust, 3) << regionKind;
    }
}

// Each call is a new definition group: it sets the "no CW line" flag again
// and its own first "B" line resets bBlock again.
TEST(ControlLines, EveryCallStartsANewGroup) {
    const std::string first = "CW\r\nBL05\r\nTx\0"s;
    Harness h(first + "BFL0150\r\nCL02\r\nTy");
    h.save().scanMode = kParagraphLines;
    h.save().stateFlags = 3;
    ASSERT_EQ(ReadLines(h), 1);
    EXPECT_EQ(h.save().stateFlags, 3);
    EXPECT_EQ(h.save().bDefOffset, 4);
    EXPECT_EQ(h.save().cDefOffset, 0);
    EXPECT_EQ(h.Next(), 'x');  // the body scan's part
    EXPECT_EQ(h.Next(), 0);
    h.save().scanMode = kParagraphLines;
    ASSERT_EQ(ReadLines(h), 1);
    EXPECT_EQ(h.save().stateFlags, 7);
    EXPECT_EQ(h.save().bDefOffset, int32_t(first.size()));
    EXPECT_EQ(h.save().cDefOffset, int32_t(first.size()) + 9);
    EXPECT_EQ(h.state().bBlock.leftAdjust, -1);
    EXPECT_EQ(h.state().bBlock.lineSpacing, 150);
}

// "FN" in the header part records the area's offset and passes over the area
// without reading its contents as lines; after "*B" it is an ordinary line.
TEST(ControlLines, HeaderFnLinePassesOverTheNamedArea) {
    struct Case {
        const char* what;
        std::string lines;
        int32_t areaOffset;
        int level;
        int16_t result = 1;
    };
    const Case cases[] = {
        {"area", "*R2\r\nFNA\0BFL0150\r\n+\r\nFN\0\r\n+\r\nTx"s, 5, 1},
        {"empty first name", "FN\0+\r\nFN\0\r\n+\r\nTx"s, 0, 1},
        {"FFN is no pair", "FNA\0FFN\0\r\n+\r\nFN\0\r\n+\r\nTx"s, 0, 1},
        {"digit before N", "+\r\nF3NA\0FN\0\r\n+\r\nTx"s, 4, 2},
        {"later area replaces", "FN\0FN\0\r\nFNB\0FN\0\r\nTx"s, 8, 0},
        {"end of data inside", "+\r\nFNA\0BFL0150FNB"s, 3, 1, -1},
    };
    for (const Case& c : cases) {
        Harness h(c.lines);
        EXPECT_EQ(ReadLines(h), c.result) << c.what;
        EXPECT_EQ(h.state().namedDefsOffset, c.areaOffset) << c.what;
        EXPECT_EQ(h.save().nestLevel, c.level) << c.what;
        EXPECT_EQ(h.state().bBlock.lineSpacing, 100) << c.what;
    }
    Harness body("FNA\0\r\n+\r\nTx"s);
    body.save().scanMode = kParagraphLines;
    EXPECT_EQ(ReadLines(body), 1);
    EXPECT_EQ(body.state().namedDefsOffset, -1);
    EXPECT_EQ(body.save().nestLevel, 1);
}

TEST(ControlLines, BGLineAppliesANamedDefinition) {
    const std::string header = "FNHead\0BFL0150FN\0\r\n*B\r\n"s;
    Harness h(header + "+\r\nBGHead\0\r\n+\r\nTx"s);
    h.state().bBlock.indentMode = 3;
    ASSERT_EQ(ReadLines(h), 1);
    EXPECT_EQ(h.state().namedDefsOffset, 0);
    ASSERT_EQ(ReadLines(h), 1);
    EXPECT_EQ(h.state().bBlock.lineSpacing, 150);
    EXPECT_EQ(h.state().bBlock.indentMode, -1);  // reset at the "BG" line
    EXPECT_EQ(h.save().bDefOffset, int32_t(header.size()) + 3);
    EXPECT_EQ(h.save().nestLevel, 2);
}

// Without an entry to apply, bBlock is the block that the first "B" line reset.
TEST(ControlLines, BGLineWithoutEntryLeavesTheResetBlock) {
    const std::string cases[] = {
        "BGHead\0\r\n+\r\nTx"s,                            // before any area
        "FNA\0BFL0150FN\0\r\n*B\r\nBGHead\0\r\n+\r\nTx"s,  // no such name
    };
    for (const std::string& lines : cases) {
        Harness h(lines);
        h.save().scanMode = lines[0] == 'B' ? kParagraphLines : kHeaderLines;
        h.state().bBlock.lineSpacing = 120;
        while (h.save().scanMode != kBodyText) ASSERT_EQ(ReadLines(h), 1);
        EXPECT_EQ(h.state().bBlock.lineSpacing, 100) << lines;
        EXPECT_EQ(h.save().nestLevel, 1) << lines;
        EXPECT_EQ(h.Offset(), AfterLastT(lines)) << lines;
    }
}

// A name with no NUL before the line end runs on over it (15 bytes at most);
// the line then ends at the CR LF after the place where the name stopped.
TEST(ControlLines, BGNameRunsOverTheLineEnd) {
    const std::string lines = "BGABCDEFGHIJKLM\r\n+\r\n+\r\nTx";
    Harness h(lines + "FNX\0FN\0"s);
    h.save().scanMode = kParagraphLines;
    h.state().namedDefsOffset = int32_t(lines.size());
    EXPECT_EQ(ReadLines(h), 1);
    EXPECT_EQ(h.save().nestLevel, 1);
    EXPECT_EQ(h.Offset(), AfterLastT(lines));
}

// In the header part, after "PHB" or "PFB", a "T" line opens a region at the
// byte after the "T" and takes cBlock's attributes without reporting them.
TEST(ControlLines, HeaderTLineOpensARegionAfterATrigger) {
    struct Case {
        std::string lines;
        uint16_t triggerBefore;
        bool opens;
    };
    const Case cases[] = {
        {"PHB\r\nTtext", 0, true}, {"PFB\r\nTtext", 0, true},
        {"Ttext", 8, true},  // left by an earlier document
        {"Ttext", 0, false},       {"PHX\r\nTtext", 0, false},
    };
    for (const Case& c : cases) {
        Harness h(c.lines);
        h.save().regionTrigger = c.triggerBefore;
        h.state().cBlock.attrFlags = 0x0005;
        h.save().attrFlags = 0x0080;
        EXPECT_EQ(ReadLines(h), 1) << c.lines;
        uint32_t text = AfterLastT(c.lines);
        Log expected;
        if (c.opens)
            expected = {driver::trace_line::RegionStart(MSF_REGION_KIND, int32_t(text), 0)};
        EXPECT_EQ(h.log, expected) << c.lines;
        EXPECT_EQ(h.save().regionKind, c.opens ? manuscript::kParserRegion : manuscript::kNoRegion)
            << c.lines;
        EXPECT_EQ(h.save().attrFlags, c.opens ? 0x0005 : 0x0080) << c.lines;
        EXPECT_EQ(h.save().scanMode, kBodyText) << c.lines;
        EXPECT_EQ(h.Offset(), text) << c.lines;
    }
}

// In the body, a "T" line gives the attributes of the level format in force:
// H level with useHLevels, T level in levelMode, else T level 0. The parser
// reports nothing itself; the change it gives is what the host hears.
TEST(ControlLines, BodyTLineMovesToTheLevelsAttributes) {
    struct Case {
        uint16_t useHLevels;
        int levelMode;
        uint16_t nestLevel;
        Log reports;
        uint16_t after;
    };
    const std::string off2 = "ReportProperty 8 2 0 0";
    const Case cases[] = {
        {1, 0, 3, {off2, "ReportProperty 8 3 1 0"}, 0x0004},
        {1, 1, 3, {off2, "ReportProperty 8 3 1 0"}, 0x0004},
        {0, 1, 3, {off2, "ReportProperty 8 6 1 0"}, 0x0080},
        {0, 0, 3, {off2, "ReportProperty 8 12 1 0"}, 0x0100},
        {0, 0, 9, {off2, "ReportProperty 8 12 1 0"}, 0x0100},
        {1, 0, 65535, {off2, "ReportProperty 8 5 1 0"}, 0x0020},
        {0, 1, 12, {off2, "ReportProperty 8 13 1 0"}, 0x0040},
    };
    for (const Case& c : cases) {
        Harness h("Ttext");
        for (int level = 0; level < manuscript::kLevelCount; ++level) {
            h.save().hLevels[level].attrFlags = 0x0001;
            h.save().tLevels[level].attrFlags = 0x0001;
        }
        h.save().hLevels[3].attrFlags = 0x0004;
        h.save().tLevels[3].attrFlags = 0x0080;
        h.save().tLevels[0].attrFlags = 0x0100;
        h.save().hLevels[9].attrFlags = 0x0020;
        h.save().tLevels[9].attrFlags = 0x0040;
        h.save().attrFlags = 0x0001;
        h.save().scanMode = kParagraphLines;
        h.save().useHLevels = c.useHLevels;
        h.state().levelMode = c.levelMode;
        h.save().nestLevel = c.nestLevel;
        std::string what = std::to_string(c.useHLevels) + " " + std::to_string(c.levelMode) + " " +
                           std::to_string(c.nestLevel);
        const manuscript::LinesResult result = definitions_test::ParseLines(h);
        EXPECT_EQ(result.end, manuscript::LinesEnd::kText) << what;
        EXPECT_TRUE(result.attributesGiven) << what;
        EXPECT_EQ(result.attributes, c.after) << what;
        EXPECT_TRUE(h.log.empty()) << what;
        manuscript::TransitionAttributes(h.inst, result.attributes);
        EXPECT_EQ(h.log, c.reports) << what;
        EXPECT_EQ(h.save().scanMode, kBodyText) << what;
        EXPECT_EQ(h.Offset(), 1u) << what;
    }
}

}  // namespace

// The paragraph settings in force, as the host is told them: indents,
// alignment, line spacing and tab stops, their lookup through the blocks and
// level tables, and the rule that only what changed is reported.
#include "paragraph/paragraph_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_harness.h"

using harness::Harness;
using manuscript::EmitParagraphFormat;
using manuscript::kTabsChanged;
using Log = std::vector<std::string>;

namespace {

namespace trace_line = driver::trace_line;

const std::string kTabsBegin = trace_line::Property(kPropertyTabsBegin, 0, 0, 0);
const std::string kTabsEnd = trace_line::Property(kPropertyTabsEnd, 0, 0, 0);

std::string Indents(int left, int first) {
    return trace_line::Property(kPropertyIndents, left, 0, first);
}
std::string Alignment(int code) {
    return trace_line::Property(kPropertyAlignment, code, 0, 0);
}
std::string Spacing(int value) {
    return trace_line::LineSpacing(3, value, 0, 0);
}
std::string Tab(int type, int alignChar, int position) {
    return trace_line::TabStop({type, alignChar, 0, position});
}

// An instance whose last reported values are those that no definition
// resolves to, with the tab stops reported: a call reports only what a test
// sets up.
class Settled : public Harness {
  public:
    Settled() {
        save().lastAlignment = 1;
        save().lastLineSpacing = 100;
        // A new instance starts with its tabs marked changed; without this the tab lines would
        // turn up in the logs of tests about other settings.
        save().formatChanged = 0;
    }
    // The log grows over calls, so a test that emits twice has to clear it in between.
    Log Emit() {
        EmitParagraphFormat(inst);
        return log;
    }
};

using Setup = void (*)(FilterInstance&);

// Writes the leading positions only. The count is kept elsewhere and is left alone, so a list
// filled here serves the indent lookup at once, but how many stops are reported still depends on
// that count.
void SetTabs(manuscript::TabList& list, std::vector<int16_t> positions) {
    for (size_t i = 0; i < positions.size(); ++i) list.positions[i] = positions[i];
}

TEST(ParagraphFormat, FirstReportOfADocument) {
    Harness h;
    EmitParagraphFormat(h.inst);
    // No indent line comes first because both indents are 0, as last reported. The other values
    // are defaults: 100 * 24 / 10 is 240, and a stop at position 5 is 5 * 144 = 720.
    EXPECT_EQ(h.log, (Log{Alignment(1), Spacing(240), kTabsBegin, Tab(1, 0, 720), kTabsEnd}));
    EXPECT_EQ(h.save().lastAlignment, 1);
    EXPECT_EQ(h.save().lastLineSpacing, 100);
    EXPECT_EQ(h.save().formatChanged & kTabsChanged, 0);
    h.log.clear();
    EmitParagraphFormat(h.inst);
    EXPECT_TRUE(h.log.empty());
}

TEST(ParagraphFormat, ReportsInFixedOrderAndRemembersWhatItReported) {
    Settled h;
    auto& c = h.state().cBlock;
    c.indentMode = 1;
    c.alignment = '3';
    c.lineSpacing = 150;
    // The one tab serves twice: as the first-line indent of mode 1 and as a tab stop, both 6 * 144
    // = 864.
    SetTabs(c.tabs, {6});
    c.tabCount = 1;
    h.save().formatChanged = kTabsChanged;
    EXPECT_EQ(h.Emit(), (Log{Indents(0, 864), Alignment(4), Spacing(360), kTabsBegin,
                             Tab(1, 0, 864), kTabsEnd}));
    EXPECT_EQ(h.save().lastLeftIndent, 0);
    // Indents are remembered in positions, 6 and not 864, while the alignment is remembered as the
    // code sent, 4 and not the byte '3'. Later calls compare in these units.
    EXPECT_EQ(h.save().lastFirstIndent, 6);
    EXPECT_EQ(h.save().lastAlignment, 4);
    EXPECT_EQ(h.save().lastLineSpacing, 150);
    h.log.clear();
    EXPECT_TRUE(h.Emit().empty());
}

// Shared by the indent and tab stop tables. setup changes a Settled instance just before the call,
// and reports is then the whole log expected.
struct IndentCase {
    const char* what;
    Setup setup;
    Log reports;  // a kind-13 report, or none
};

// Mode 1 puts the first tab position in the first-line indent, mode 2 puts it in the left indent,
// and mode 0 uses it in neither. Mode 7 acts like 2.
TEST(ParagraphFormat, IndentsFromModeFirstTabAndLeftAdjustment) {
    const IndentCase cases[] = {
        // Indent mode, first tab at the start value 5.
        {"mode 2", [](FilterInstance& f) { f.state.cBlock.indentMode = 2; }, {Indents(720, 0)}},
        {"mode 1", [](FilterInstance& f) { f.state.cBlock.indentMode = 1; }, {Indents(0, 720)}},
        {"mode 0", [](FilterInstance& f) { f.state.cBlock.indentMode = 0; }, {}},
        {"mode 7", [](FilterInstance& f) { f.state.cBlock.indentMode = 7; }, {Indents(720, 0)}},
        {"mode from bBlock",
         [](FilterInstance& f) { f.state.bBlock.indentMode = 2; },
         {Indents(720, 0)}},
        {"mode 0 of cBlock is set",
         [](FilterInstance& f) {
             // A 0 is a definition here, not a gap: the lookup stops at cBlock and does not get to
             // bBlock's 2.
             f.state.cBlock.indentMode = 0;
             f.state.bBlock.indentMode = 2;
         },
         {}},
        {"H level 0 with useHLevels",
         [](FilterInstance& f) {
             f.save.useHLevels = 1;
             f.save.hLevels[0].indentMode = 2;
         },
         {Indents(720, 0)}},
        {"H level not used without useHLevels",
         [](FilterInstance& f) { f.save.hLevels[0].indentMode = 2; },
         {}},
        {"T level L before T level 0",
         [](FilterInstance& f) {
             f.save.nestLevel = 3;
             f.save.tLevels[3].indentMode = 1;
             f.save.tLevels[0].indentMode = 2;
         },
         {Indents(0, 720)}},
        {"T level 0",
         [](FilterInstance& f) { f.save.tLevels[0].indentMode = 2; },
         {Indents(720, 0)}},
        // Left adjustment: cBlock's, else bBlock's; the first indent keeps its value.
        {"cBlock adjust",
         [](FilterInstance& f) { f.state.cBlock.leftAdjust = 3; },
         {Indents(432, 0)}},
        {"bBlock adjust",
         [](FilterInstance& f) { f.state.bBlock.leftAdjust = 4; },
         {Indents(576, 0)}},
        {"cBlock adjust first",
         [](FilterInstance& f) {
             f.state.cBlock.leftAdjust = 3;
             f.state.bBlock.leftAdjust = 4;
         },
         {Indents(432, 0)}},
        {"cBlock adjust 0 is set",
         [](FilterInstance& f) {
             f.state.cBlock.leftAdjust = 0;
             f.state.bBlock.leftAdjust = 4;
         },
         {}},
        {"adjust with mode 1",
         [](FilterInstance& f) {
             f.state.cBlock.indentMode = 1;
             // The adjustment goes to the left indent only: 3 * 144 = 432, while the first tab
             // stays in the first-line indent as 720.
             f.state.cBlock.leftAdjust = 3;
         },
         {Indents(432, 720)}},
        {"adjust with mode 2",
         [](FilterInstance& f) {
             f.state.cBlock.indentMode = 2;
             f.state.bBlock.leftAdjust = 4;
         },
         {Indents(1296, 0)}},
    };
    for (const IndentCase& c : cases) {
        Settled h;
        c.setup(*h.inst);
        EXPECT_EQ(h.Emit(), c.reports) << c.what;
    }
}

// The first tab position that indent modes 1 and 2 refer to; every case has
// indent mode 2, so the left indent is that position.
TEST(ParagraphFormat, FirstTabPositionLookup) {
    // The order is cBlock, bBlock, then level L and level 0 of one family of lists, H with
    // useHLevels and T without it, and at last 5. A first position of 0 ends the search everywhere
    // but in the T lists.
    const IndentCase cases[] = {
        {"cBlock",
         [](FilterInstance& f) { SetTabs(f.state.cBlock.tabs, {7}); },
         {Indents(1008, 0)}},
        {"cBlock position 0 is set",
         [](FilterInstance& f) {
             // Left indent 0 equals the last report, so silence shows that the 0 was taken;
             // falling through to bBlock would give 1152.
             SetTabs(f.state.cBlock.tabs, {0});
             SetTabs(f.state.bBlock.tabs, {8});
         },
         {}},
        {"bBlock",
         [](FilterInstance& f) { SetTabs(f.state.bBlock.tabs, {8}); },
         {Indents(1152, 0)}},
        {"H level L",
         [](FilterInstance& f) {
             f.save.useHLevels = 1;
             SetTabs(f.state.hLevelTabs[3], {9});
             SetTabs(f.state.hLevelTabs[0], {4});
         },
         {Indents(1296, 0)}},
        {"H level position 0 is set",
         [](FilterInstance& f) {
             f.save.useHLevels = 1;
             SetTabs(f.state.hLevelTabs[3], {0});
             SetTabs(f.state.hLevelTabs[0], {4});
         },
         {}},
        {"H level 0",
         [](FilterInstance& f) {
             f.save.useHLevels = 1;
             SetTabs(f.state.hLevelTabs[0], {4});
         },
         {Indents(576, 0)}},
        {"H level 0 position 0 is set",
         [](FilterInstance& f) {
             f.save.useHLevels = 1;
             SetTabs(f.state.hLevelTabs[0], {0});
         },
         {}},
        {"no H tab: 5, T lists not consulted",
         [](FilterInstance& f) {
             // useHLevels shuts the T lists out even when the H lists hold nothing: the result is
             // 5 * 144 = 720, not 864 or 288.
             f.save.useHLevels = 1;
             SetTabs(f.state.tLevelTabs[3], {6});
             SetTabs(f.state.tLevelTabs[0], {2});
         },
         {Indents(720, 0)}},
        {"T level L",
         [](FilterInstance& f) { SetTabs(f.state.tLevelTabs[3], {6}); },
         {Indents(864, 0)}},
        {"T level position 0 is not set",
         [](FilterInstance& f) {
             // In a T list a leading 0 means no tab, so the search goes on to level 0 and finds 3,
             // that is 432.
             SetTabs(f.state.tLevelTabs[3], {0});
             SetTabs(f.state.tLevelTabs[0], {3});
         },
         {Indents(432, 0)}},
        {"T level 0 position 0 is not set either",
         [](FilterInstance& f) {
             SetTabs(f.state.tLevelTabs[3], {0});
             SetTabs(f.state.tLevelTabs[0], {0});
         },
         {Indents(720, 0)}},
        {"level 65535 is level 9",
         [](FilterInstance& f) {
             // The level is capped at 9 before it picks a list, so 65535 finds position 2 in list
             // 9, which gives 288.
             f.save.nestLevel = 65535;
             SetTabs(f.state.tLevelTabs[9], {2});
         },
         {Indents(288, 0)}},
    };
    for (const IndentCase& c : cases) {
        Settled h;
        h.save().nestLevel = 3;
        h.state().cBlock.indentMode = 2;
        c.setup(*h.inst);
        EXPECT_EQ(h.Emit(), c.reports) << c.what;
    }
}

// The steps of levels 1 to L - 1 are added up, with L capped at 9, and only the final sum is held
// between 0 and 60. For level 4 with 10, -30 and 5 the sum is -15, which becomes 0; holding each
// partial sum at 0 would have left 5.
TEST(ParagraphFormat, NestingIndentOfLevelsTwoAndUp) {
    struct Case {
        uint16_t nestLevel;
        std::vector<int16_t> steps;  // of levels 1, 2, ...; the rest stay 100
        // Takes the place of each step that is 100: at level 3, steps 100 and 5 with base 7 give 7
        // + 5 = 12.
        int16_t base;
        int added;
    };
    const Case cases[] = {
        {0, {10}, 0, 0},
        {1, {10}, 0, 0},
        {2, {10, 20}, 0, 10},
        {3, {30, 30}, 0, 60},
        {3, {30, 31}, 0, 60},
        {3, {50, 50}, 0, 60},
        {4, {10, -30, 5}, 0, 0},
        {3, {0, 0}, 0, 0},
        {3, {}, 7, 14},  // steps not set stand for the base step
        {3, {100, 5}, 7, 12},
        {3, {}, -4, 0},
        {65535, {5, 5, 5, 5, 5, 5, 5, 5, 50}, 0, 40},
        {12, {0, 0, 0, 0, 0, 0, 0, 0, 50}, 0, 0},  // step 9 is never read
    };
    for (const Case& c : cases) {
        Settled h;
        h.save().nestLevel = c.nestLevel;
        for (size_t i = 0; i < c.steps.size(); ++i) h.state().levelIndentSteps[i] = c.steps[i];
        h.state().levelIndentBase = c.base;
        Log expected;
        if (c.added) expected = {Indents(c.added * 144, c.added * 144)};
        EXPECT_EQ(h.Emit(), expected) << "level " << c.nestLevel << " added " << c.added;
    }
    Settled h;  // added to both indents, after the mode and the adjustment
    h.save().nestLevel = 2;
    h.state().levelIndentSteps[0] = 10;
    h.state().cBlock.indentMode = 2;
    h.state().cBlock.leftAdjust = 1;
    // Left is 5 from the first tab, 1 from the adjustment and 10 from level 1's step; the
    // first-line indent has only the step's 10.
    EXPECT_EQ(h.Emit(), (Log{Indents(16 * 144, 10 * 144)}));
}

TEST(ParagraphFormat, AlignmentCodeFromTheAlignmentByte) {
    struct Case {
        int16_t cAlignment;
        int16_t bAlignment;
        int code;
    };
    // '1', '2' and '3' become 2, 3 and 4, and the other bytes that are set become 1. Negative
    // values pass the question on to bBlock, whereas 0 is a set byte and hides bBlock's '3'.
    const Case cases[] = {
        {'1', -1, 2}, {'2', -1, 3}, {'3', -1, 4},   {'0', -1, 1}, {'A', -1, 1},
        {13, -1, 1},  {-1, -1, 1},  {-128, '3', 4},  // 0x80 and above count as not set
        {0, '3', 1},  {-1, '2', 3},
    };
    for (const Case& c : cases) {
        Settled h;
        h.save().lastAlignment = 99;
        h.state().cBlock.alignment = c.cAlignment;
        h.state().bBlock.alignment = c.bAlignment;
        EXPECT_EQ(h.Emit(), (Log{Alignment(c.code)})) << c.cAlignment << " " << c.bAlignment;
        EXPECT_EQ(h.save().lastAlignment, c.code);
    }
    Settled h;
    h.save().lastAlignment = 3;
    // '2' maps to 3, the code last reported; the comparison is of codes, not bytes.
    h.state().cBlock.alignment = '2';
    EXPECT_TRUE(h.Emit().empty());
}

// The general lookup chain, shown with line spacing: cBlock, bBlock, H level
// L and 0 (with useHLevels only), T level L and 0, then 100.
TEST(ParagraphFormat, LineSpacingLookupChain) {
    enum : unsigned { C = 1, B = 2, HL = 4, H0 = 8, TL = 16, T0 = 32, All = 63 };
    struct Case {
        unsigned sources;
        uint16_t useHLevels;
        int reported;
    };
    // Unlike in the tab lookup, useHLevels does not shut out the T levels here: with no H value
    // the row TL | T0 still gets 150, reported as 360.
    const Case cases[] = {
        {All, 1, 264},
        {All & ~C, 1, 288},
        {HL | H0 | TL | T0, 1, 312},
        {H0 | TL | T0, 1, 336},
        {TL | T0, 1, 360},
        {T0, 1, 384},
        {0, 1, 240},
        {HL | H0 | TL | T0, 0, 360},
        {HL | H0 | T0, 0, 384},
    };
    for (const Case& c : cases) {
        Settled h;
        // 0 differs from the values in the table, so the fallback 100 is reported as well.
        h.save().lastLineSpacing = 0;
        h.save().nestLevel = 3;
        h.save().useHLevels = c.useHLevels;
        // Each source has a value of its own, so the reported number tells which one was used: 110
        // gives 264, 120 gives 288, and so on up to 160 with 384.
        if (c.sources & C) h.state().cBlock.lineSpacing = 110;
        if (c.sources & B) h.state().bBlock.lineSpacing = 120;
        if (c.sources & HL) h.save().hLevels[3].lineSpacing = 130;
        if (c.sources & H0) h.save().hLevels[0].lineSpacing = 140;
        if (c.sources & TL) h.save().tLevels[3].lineSpacing = 150;
        if (c.sources & T0) h.save().tLevels[0].lineSpacing = 160;
        EXPECT_EQ(h.Emit(), (Log{Spacing(c.reported)})) << c.sources << " " << c.useHLevels;
    }
}

TEST(ParagraphFormat, LineSpacingIsReportedTimes24Over10) {
    // The division drops the fraction: 4 * 24 / 10 is 9, and 101 gives 242. 9999 * 24 is 239976,
    // more than 16 bits hold, so the product needs a wider type.
    const std::pair<int16_t, int> cases[] = {
        {150, 360}, {101, 242}, {100, 240}, {9999, 23997}, {1, 2}, {0, 0}, {4, 9},
    };
    for (const auto& [value, reported] : cases) {
        Settled h;
        h.save().lastLineSpacing = 7;
        h.state().cBlock.lineSpacing = value;
        EXPECT_EQ(h.Emit(), (Log{Spacing(reported)})) << value;
        EXPECT_EQ(h.save().lastLineSpacing, uint16_t(value));
    }
    Settled h;
    h.save().lastLineSpacing = 150;
    h.state().bBlock.lineSpacing = 150;
    EXPECT_TRUE(h.Emit().empty());
}

TEST(ParagraphFormat, TabTypeLetters) {
    Settled h;
    auto& c = h.state().cBlock;
    SetTabs(c.tabs, {1, 2, 3, 4, 5, 6, 7, 8});
    const int16_t types[] = {'C', 'D', 'I', 'R', -1, 'X', 'r', 'C'};
    for (int i = 0; i < 8; ++i) c.tabs.types[i] = types[i];
    c.tabCount = 7;  // the eighth entry is not reported
    h.save().formatChanged = kTabsChanged;
    EXPECT_EQ(h.Emit(),
              (Log{kTabsBegin, Tab(3, 0, 144), Tab(4, 0x2E, 288), Tab(4, 0x2C, 432), Tab(2, 0, 576),
                   Tab(1, 0, 720), Tab(1, 0, 864), Tab(1, 0, 1008), kTabsEnd}));
}

// Where the tab stops come from: the first list that holds a tab, with the
// count of its block or level format; a first position of 0 counts as a tab.
TEST(ParagraphFormat, TabStopSource) {
    // Choosing the list and counting its stops are separate steps: the first position decides the
    // list, then that block's or level's own count says how many are reported. The search does not
    // resume if that count is 0.
    const IndentCase cases[] = {
        {"start values", [](FilterInstance&) {}, {kTabsBegin, Tab(1, 0, 720), kTabsEnd}},
        {"cBlock position 0",
         [](FilterInstance& f) {
             SetTabs(f.state.cBlock.tabs, {0});
             f.state.cBlock.tabCount = 1;
         },
         {kTabsBegin, Tab(1, 0, 0), kTabsEnd}},
        {"cBlock with count 0 hides the rest",
         [](FilterInstance& f) {
             SetTabs(f.state.cBlock.tabs, {4});
             SetTabs(f.state.bBlock.tabs, {6});
             f.state.bBlock.tabCount = 1;
         },
         {}},
        {"bBlock",
         [](FilterInstance& f) {
             SetTabs(f.state.bBlock.tabs, {6, 7});
             f.state.bBlock.tabCount = 2;
         },
         {kTabsBegin, Tab(1, 0, 864), Tab(1, 0, 1008), kTabsEnd}},
        {"H level L",
         [](FilterInstance& f) {
             f.save.useHLevels = 1;
             SetTabs(f.state.hLevelTabs[3], {2});
             f.save.hLevels[3].tabCount = 1;
         },
         {kTabsBegin, Tab(1, 0, 288), kTabsEnd}},
        {"H level L position 0",
         [](FilterInstance& f) {
             f.save.useHLevels = 1;
             SetTabs(f.state.hLevelTabs[3], {0});
             f.save.hLevels[3].tabCount = 1;
             SetTabs(f.state.hLevelTabs[0], {2});
             f.save.hLevels[0].tabCount = 1;
         },
         {kTabsBegin, Tab(1, 0, 0), kTabsEnd}},
        {"H level 0",
         [](FilterInstance& f) {
             f.save.useHLevels = 1;
             SetTabs(f.state.hLevelTabs[0], {3});
             f.save.hLevels[0].tabCount = 1;
         },
         {kTabsBegin, Tab(1, 0, 432), kTabsEnd}},
        {"no H tab: T lists not consulted", [](FilterInstance& f) { f.save.useHLevels = 1; }, {}},
        {"H level count not set",
         [](FilterInstance& f) {
             f.save.useHLevels = 1;
             SetTabs(f.state.hLevelTabs[3], {2});
         },
         {}},
        {"T level L with its own count",
         [](FilterInstance& f) {
             SetTabs(f.state.tLevelTabs[3], {4, 8, 9});
             f.save.tLevels[3].tabCount = 2;
         },
         {kTabsBegin, Tab(1, 0, 576), Tab(1, 0, 1152), kTabsEnd}},
        {"level 65535 is level 9",
         [](FilterInstance& f) {
             f.save.nestLevel = 65535;
             SetTabs(f.state.tLevelTabs[9], {2});
             f.save.tLevels[9].tabCount = 1;
         },
         {kTabsBegin, Tab(1, 0, 288), kTabsEnd}},
    };
    for (const IndentCase& c : cases) {
        Settled h;
        h.save().nestLevel = 3;
        h.save().formatChanged = kTabsChanged;
        c.setup(*h.inst);
        EXPECT_EQ(h.Emit(), c.reports) << c.what;
        EXPECT_EQ(h.save().formatChanged & kTabsChanged, 0) << c.what;  // cleared either way
    }
}

TEST(ParagraphFormat, TabStopsOnlyWhenMarkedChanged) {
    Settled h;
    SetTabs(h.state().cBlock.tabs, {4});
    h.state().cBlock.tabCount = 1;
    h.save().formatChanged = 0x000C;  // bits without effect
    EXPECT_TRUE(h.Emit().empty());
    // A call that has no tab change to report leaves the other bits as they were.
    EXPECT_EQ(h.save().formatChanged, 0x000C);
}

// A T level list starting at position 0 has a tab stop at 0, yet indents fall
// back past it to T level 0.
TEST(ParagraphFormat, PositionZeroOfATLevelList) {
    Settled h;
    h.save().nestLevel = 3;
    h.save().tLevels[3].indentMode = 2;
    // Indents skip this list's leading 0 and end at 720, from position 5, while the tab stops use
    // the list as it stands, with stops at 0 and 10 * 144 = 1440.
    SetTabs(h.state().tLevelTabs[3], {0, 10});
    h.save().tLevels[3].tabCount = 2;
    h.save().formatChanged = kTabsChanged;
    EXPECT_EQ(h.Emit(),
              (Log{Indents(720, 0), kTabsBegin, Tab(1, 0, 0), Tab(1, 0, 1440), kTabsEnd}));
}

// A level format's count comes from the save block, which a host may hand
// back damaged: no more than the 50 entries of a list are reported.
TEST(ParagraphFormat, TabCountAboveFiftyIsTakenAsFifty) {
    Settled h;
    for (int i = 0; i < manuscript::kTabListSize; ++i)
        h.state().tLevelTabs[0].positions[i] = int16_t(i + 1);
    // Ten more than the list holds; taken as it stands, the count would lead past the last
    // position.
    h.save().tLevels[0].tabCount = 60;
    h.save().formatChanged = kTabsChanged;
    Log expected = {kTabsBegin};
    for (int i = 0; i < manuscript::kTabListSize; ++i) expected.push_back(Tab(1, 0, (i + 1) * 144));
    expected.push_back(kTabsEnd);
    EXPECT_EQ(h.Emit(), expected);
}

}  // namespace

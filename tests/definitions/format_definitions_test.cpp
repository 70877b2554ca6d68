// One definition letter and its value, read from the document into a level
// table or a pending block: the "A" conversion, the tab-list grammar, "J",
// "I", "L" and "F" values, and which reads mark the tab stops changed.
#include "definitions/format_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_harness.h"
#include "parser_calls.h"

using definitions_test::HeldCursor;
using harness::Harness;
using manuscript::DefinitionTarget;
using manuscript::FormatBlock;
using manuscript::kEndOfData;
using manuscript::kTabsChanged;
using manuscript::ParseFormatDefinition;
using manuscript::ParseTabList;
using manuscript::TabList;

namespace {

constexpr uint16_t kCR = '\r';

// Reads one definition of text into cBlock; returns the byte left unread.
uint16_t ReadIntoCBlock(Harness& h, bool restoring = false) {
    ParseFormatDefinition(HeldCursor(h), h.inst, DefinitionTarget::kCBlock, 0, restoring);
    return h.Next();
}

struct AttributeCase {
    std::string text;
    uint16_t bits;
    uint16_t next;  // the byte after the value
};

TEST(AttributeDefinition, ConvertsTheWordIntoAttributeBits) {
    const AttributeCase cases[] = {
        {"A00001\r\n", 0x0001, kCR},
        {"A00002\r\n", 0x0040, kCR},
        {"A00004\r\n", 0x0004, kCR},
        {"A00008\r\n", 0x0010, kCR},
        {"A00016\r\n", 0x0008, kCR},
        {"A00032\r\n", 0x0100, kCR},
        {"A00512\r\n", 0x0002, kCR},
        {"A01024\r\n", 0x0020, kCR},
        {"A02048\r\n", 0x0080, kCR},
        {"A04096\r\n", 0x0020, kCR},
        {"A05120\r\n", 0x0020, kCR},  // 0x0400 and 0x1000 give the
                                      // same bit
        {"A00448\r\n", 0x0000, kCR},  // 0x0040, 0x0080 and 0x0100 of the word are ignored
        {"A08192\r\n", 0x0000, kCR},  // so is 0x2000
        {"A32767\r\n", 0x01FF, kCR},
        {"A32768\r\n", 0x0000, kCR},  // bit 0x8000: no attributes at
                                      // all
        {"A65535\r\n", 0x0000, kCR},
        {"A98304\r\n", 0x0000, kCR},  // wraps to 32768
        {"A65537\r\n", 0x0001, kCR},  // wraps to 1
        {"A7\r\n", 0x0045, kCR},      // one digit, stops at the CR
        {"A123456", 0x0139, '6'},     // five digits at most: 12345 = 0x3039
        {"A\r\n", 0x0000, kCR},
    };
    for (const AttributeCase& c : cases) {
        Harness h(c.text);
        h.state().cBlock.attrFlags = 0x0180;
        EXPECT_EQ(ReadIntoCBlock(h), c.next) << c.text;
        EXPECT_EQ(h.state().cBlock.attrFlags, c.bits) << c.text;
    }
}

struct TabListCase {
    std::string text;  // after the "T"
    std::vector<int16_t> positions;
    std::vector<int16_t> types;
    uint16_t next;
};

TEST(TabListDefinition, ReadsPositionsTypesAndCount) {
    const TabListCase cases[] = {
        {"05,10R15\r\n", {5, 10, 15}, {-1, 'R', -1}, kCR},
        // The letter ends its entry; the comma then ends an empty one.
        {"05R,10\r\n", {5, 0, 10}, {'R', -1, -1}, kCR},
        {"05,\r\n", {5, 0}, {-1, -1}, kCR},
        {"\r\n", {0}, {-1}, kCR},
        {"05R\r\n", {5, 0}, {'R', -1}, kCR},  // a position always follows a letter
        {"01C02D03I04R05\r\n", {1, 2, 3, 4, 5}, {'C', 'D', 'I', 'R', -1}, kCR},
        {"123\r\n", {12}, {-1}, '3'},  // two digits at most
        {"05X10", {5}, {-1}, 'X'},     // other letters end the list
        {"05", {5}, {-1}, kEndOfData},
    };
    for (const TabListCase& c : cases) {
        Harness h("T" + c.text);
        ParseFormatDefinition(HeldCursor(h), h.inst, DefinitionTarget::kBBlock, 0, false);
        const FormatBlock& block = h.state().bBlock;
        ASSERT_EQ(block.tabCount, int16_t(c.positions.size())) << c.text;
        for (size_t i = 0; i < c.positions.size(); ++i) {
            EXPECT_EQ(block.tabs.positions[i], c.positions[i]) << c.text << " entry " << i;
            EXPECT_EQ(block.tabs.types[i], c.types[i]) << c.text << " entry " << i;
        }
        EXPECT_EQ(block.tabs.positions[c.positions.size()], -1) << c.text;
        EXPECT_EQ(h.Next(), c.next) << c.text;
    }
}

TEST(TabListDefinition, EntriesBeyondTheListKeepWhatTheyHeld) {
    Harness h("10R20\r\n");
    TabList list;
    for (int i = 0; i < manuscript::kTabListSize; ++i) {
        list.positions[i] = 77;
        list.types[i] = 'D';
    }
    EXPECT_EQ(ParseTabList(HeldCursor(h), &list), 2);
    EXPECT_EQ(list.positions[0], 10);
    EXPECT_EQ(list.types[0], 'R');
    EXPECT_EQ(list.positions[1], 20);
    EXPECT_EQ(list.types[1], 'D');  // an entry without a letter keeps its type
    EXPECT_EQ(list.positions[2], 77);
    EXPECT_EQ(list.types[2], 'D');
}

// A list of 60 entries is read to its end; the first 50 are stored and
// counted, and nothing lands past the 50 places.
TEST(TabListDefinition, ListOfSixtyEntriesKeepsTheFirstFifty) {
    std::string text = "T";
    for (int i = 0; i < 60; ++i) text += std::to_string(10 + i) + (i % 2 ? "R" : ",");
    text.pop_back();  // "10,11R12,...,68,69"
    Harness h(text + "\r\n");
    FormatBlock& block = h.state().bBlock;
    block.leftAdjust = 33;  // the field right after the tab list
    ParseFormatDefinition(HeldCursor(h), h.inst, DefinitionTarget::kBBlock, 0, false);
    EXPECT_EQ(block.tabCount, 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(block.tabs.positions[i], 10 + i) << "entry " << i;
        EXPECT_EQ(block.tabs.types[i], i % 2 ? 'R' : -1) << "entry " << i;
    }
    EXPECT_EQ(block.leftAdjust, 33);
    EXPECT_EQ(block.lineSpacing, 100);
    EXPECT_EQ(h.Next(), kCR);  // the whole list was read
}

TEST(AlignmentDefinition, StoresTheNextByteAsASignedByte) {
    const std::pair<std::string, int16_t> cases[] = {
        {"J2", '2'},         {"J0", '0'},     {"JX", 'X'},   {"J\r\n", kCR},
        {"J\x7F", 0x7F},     {"J\x80", -128}, {"J\xFF", -1}, {"J", -1},  // end of data
        {"J\x01\r\n", 0x01},
    };
    for (const auto& [text, alignment] : cases) {
        Harness h(text);
        ReadIntoCBlock(h);
        EXPECT_EQ(h.state().cBlock.alignment, alignment) << text;
    }
}

struct ValueCase {
    std::string text;
    int16_t indentMode;
    int16_t lineSpacing;
    uint16_t next;
};

// "I" and "L" store their fields; "F" and unknown letters store nothing and
// read only what belongs to them.
TEST(ValueDefinitions, ReadTheirDigitsAndStoreTheirField) {
    const ValueCase cases[] = {
        {"L0150\r\n", -1, 150, kCR}, {"L100\r\n", -1, 100, kCR}, {"L12345", -1, 1234, '5'},
        {"L\r\n", -1, 0, kCR},       {"I2\r\n", 2, 100, kCR},    {"I23", 2, 100, '3'},
        {"I\r\n", 0, 100, kCR},      {"F3\r\n", -1, 100, kCR},   {"F34", -1, 100, '4'},
        {"X5", -1, 100, '5'},        {"\r\n", -1, 100, '\n'},  // the CR is taken as the letter
    };
    for (const ValueCase& c : cases) {
        Harness h(c.text);
        EXPECT_EQ(ReadIntoCBlock(h), c.next) << c.text;
        const FormatBlock& block = h.state().cBlock;
        EXPECT_EQ(block.indentMode, c.indentMode) << c.text;
        EXPECT_EQ(block.lineSpacing, c.lineSpacing) << c.text;
        EXPECT_EQ(block.attrFlags, 0) << c.text;
        EXPECT_EQ(block.alignment, -1) << c.text;
        EXPECT_EQ(block.tabCount, 0) << c.text;
    }
}

TEST(LevelDefinitions, FillOnlyTheEntryOfTheirLevel) {
    Harness h("A00001L0150I2J3T04D08\r\n");
    for (int i = 0; i < 5; ++i)
        ParseFormatDefinition(HeldCursor(h), h.inst, DefinitionTarget::kHLevels, 7, false);
    const manuscript::LevelFormat& h7 = h.save().hLevels[7];
    EXPECT_EQ(h7.attrFlags, 0x0001);
    EXPECT_EQ(h7.lineSpacing, 150);
    EXPECT_EQ(h7.indentMode, 2);
    EXPECT_EQ(h7.alignment, '3');
    EXPECT_EQ(h7.tabCount, 2);
    EXPECT_EQ(h.state().hLevelTabs[7].positions[0], 4);
    EXPECT_EQ(h.state().hLevelTabs[7].positions[1], 8);
    EXPECT_EQ(h.state().hLevelTabs[7].types[0], 'D');
    for (int level = 0; level < manuscript::kLevelCount; ++level) {
        if (level == 7) continue;
        EXPECT_EQ(h.save().hLevels[level].lineSpacing, 100) << level;
        EXPECT_EQ(h.state().hLevelTabs[level].positions[0], -1) << level;
    }
    EXPECT_EQ(h.save().tLevels[7].lineSpacing, 100);
    EXPECT_EQ(h.state().tLevelTabs[7].positions[0], -1);
    EXPECT_EQ(h.state().bBlock.lineSpacing, 100);
    EXPECT_EQ(h.state().cBlock.lineSpacing, 100);
}

// A tab list read into a pending block marks the tab stops changed, except
// while a saved position is rebuilt; one read into a level table never does.
TEST(TabListDefinition, MarksTabsChangedOnlyForBlocksOutsideARestore) {
    struct Case {
        DefinitionTarget target;
        bool restoring;
        bool marked;
    };
    const Case cases[] = {
        {DefinitionTarget::kCBlock, false, true},   {DefinitionTarget::kBBlock, false, true},
        {DefinitionTarget::kCBlock, true, false},   {DefinitionTarget::kBBlock, true, false},
        {DefinitionTarget::kHLevels, false, false}, {DefinitionTarget::kTLevels, false, false},
        {DefinitionTarget::kTLevels, true, false},
    };
    for (const Case& c : cases) {
        Harness h("T05,10\r\n");
        h.save().formatChanged = 0x000C;  // the bits without effect stay as they are
        ParseFormatDefinition(HeldCursor(h), h.inst, c.target, 2, c.restoring);
        EXPECT_EQ(h.save().formatChanged, c.marked ? 0x000E : 0x000C)
            << int(c.target) << " restoring " << c.restoring;
    }
    Harness restored("T05,10\r\n");
    ParseFormatDefinition(HeldCursor(restored), restored.inst, DefinitionTarget::kCBlock, 0, true);
    EXPECT_EQ(restored.state().cBlock.tabCount, 2);  // restoring still stores the list
}

TEST(FormatBlockReset, PutsTheChosenBlockBackToItsResetValues) {
    Harness h("T05,10R15\r\n");
    ParseFormatDefinition(HeldCursor(h), h.inst, DefinitionTarget::kBBlock, 0, false);
    FormatBlock& b = h.state().bBlock;
    b.attrFlags = 5;
    b.indentMode = 2;
    b.leftAdjust = 4;
    b.lineSpacing = 150;
    b.alignment = '1';
    h.state().cBlock = b;

    manuscript::ResetFormatBlock(h.inst, manuscript::kBBlock);
    EXPECT_EQ(b.attrFlags, 0);
    EXPECT_EQ(b.indentMode, -1);
    EXPECT_EQ(b.leftAdjust, -1);
    EXPECT_EQ(b.lineSpacing, 100);
    EXPECT_EQ(b.alignment, -1);
    EXPECT_EQ(b.tabCount, 0);
    for (int i = 0; i < manuscript::kTabListSize; ++i) {
        EXPECT_EQ(b.tabs.positions[i], -1) << i;
        EXPECT_EQ(b.tabs.types[i], -1) << i;
    }
    EXPECT_EQ(h.state().cBlock.lineSpacing, 150);  // the other block is left alone

    manuscript::ResetFormatBlock(h.inst, manuscript::kCBlock);
    EXPECT_EQ(std::memcmp(&h.state().cBlock, &b, sizeof b), 0);
}

}  // namespace

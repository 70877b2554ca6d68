// A "BG" name looked up in the named-definition area: which entry matches,
// what its "BF" definitions do to bBlock, where the area and an entry end,
// and where the reader stands afterwards, host seek failures included.
#include "definitions/named_definitions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter_harness.h"
#include "parser_calls.h"

using definitions_test::HeldCursor;
using harness::Harness;
using manuscript::FormatBlock;
using manuscript::kEndOfData;
using manuscript::LookupNamedDefinition;
using namespace std::string_literals;

namespace {

// A document holding the named-definition area at offset 0, then the name of
// a "BG" line and the rest of that line.
struct Lookup {
    std::string area;
    std::string name;  // as it stands after "BG", its NUL included
    std::string rest = "\r\n";
    std::string padding = "\r\n";  // between the area and the name

    std::string Document() const { return area + padding + name + rest; }
    uint32_t NameOffset() const { return uint32_t(area.size() + padding.size()); }
};

// Puts the reader on the name and looks it up; the area starts at offset 0.
void LookUp(Harness& h, const Lookup& lookup) {
    h.state().namedDefsOffset = 0;
    manuscript::SeekReader(HeldCursor(h), lookup.NameOffset());
    LookupNamedDefinition(HeldCursor(h), h.inst);
}

bool SameBlock(const FormatBlock& a, const FormatBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(NamedDefinitionLookup, AppliesEveryDefinitionOfTheEntryInOrder) {
    Lookup lookup{"FNOther\0BFL0120FNHead\0xBFA00001BFL0150BFT05,10FNLast\0BFI1FN\0"s, "Head\0"s,
                  "tail\r\n"};
    Harness h(lookup.Document());
    h.state().bBlock.indentMode = 2;  // applied on top of what the block holds
    h.save().formatChanged = 0;
    LookUp(h, lookup);
    const FormatBlock& b = h.state().bBlock;
    EXPECT_EQ(b.attrFlags, 0x0001);
    EXPECT_EQ(b.lineSpacing, 150);
    EXPECT_EQ(b.tabCount, 2);
    EXPECT_EQ(b.tabs.positions[0], 5);
    EXPECT_EQ(b.tabs.positions[1], 10);
    EXPECT_EQ(b.indentMode, 2);  // "BFI1" belongs to the next entry
    EXPECT_EQ(h.save().formatChanged, manuscript::kTabsChanged);
    EXPECT_EQ(h.Offset(), lookup.NameOffset() + 5);
    EXPECT_EQ(h.Next(), 't');
    EXPECT_TRUE(h.log.empty());
}

TEST(NamedDefinitionLookup, LaterDefinitionReplacesAnEarlierOne) {
    Lookup lookup{"FNHead\0BFL0150 BFL0200BFJ2FN\0"s, "Head\0"s};
    Harness h(lookup.Document());
    LookUp(h, lookup);
    EXPECT_EQ(h.state().bBlock.lineSpacing, 200);
    EXPECT_EQ(h.state().bBlock.alignment, '2');
}

// Inside an entry only "B" directly followed by "F" starts a definition; the
// byte after a "B" or "F" that does not complete its pair is not looked at again.
TEST(NamedDefinitionLookup, OnlyBFPairsStartDefinitionsInsideAnEntry) {
    Lookup lookup{"FNHead\0BBFL0150 BXFI2 B\0BFJ1 FFN BFT07 FBFI3FN\0"s, "Head\0"s};
    Harness h(lookup.Document());
    LookUp(h, lookup);
    const FormatBlock& b = h.state().bBlock;
    EXPECT_EQ(b.lineSpacing, 100);  // "BB": the second "B" is consumed
    EXPECT_EQ(b.indentMode, -1);    // "BX" then "FI", and "FB" then "FI"
    EXPECT_EQ(b.alignment, '1');
    EXPECT_EQ(b.tabCount, 1);  // "FFN" does not end the entry
    EXPECT_EQ(b.tabs.positions[0], 7);
}

struct NameCase {
    const char* what;
    std::string area;
    std::string name;
    bool found = false;        // then bBlock.lineSpacing is 150
    uint32_t returnAfter = 5;  // bytes of the name that the lookup consumes
};

TEST(NamedDefinitionLookup, MatchesNamesExactlyOverFifteenBytes) {
    const NameCase cases[] = {
        {"exact", "FNHead\0BFL0150FN\0"s, "Head\0"s, true, 5},
        {"case matters", "FNhead\0BFL0150FN\0"s, "Head\0"s, false, 5},
        {"entry longer", "FNHeads\0BFL0150FN\0"s, "Head\0"s, false, 5},
        {"entry shorter", "FNHea\0BFL0150FN\0"s, "Head\0"s, false, 5},
        {"second entry", "FNA\0BFL0120FNB\0BFL0150FN\0"s, "B\0"s, true, 2},
        {"first 15 bytes agree", "FNABCDEFGHIJKLMNOxyz\0BFL0150FN\0"s, "ABCDEFGHIJKLMNOpq\0"s, true,
         15},
        {"15-byte entry, longer name", "FNABCDEFGHIJKLMNO\0BFL0150FN\0"s, "ABCDEFGHIJKLMNOpq\0"s,
         true, 15},
        {"longer entry, 15-byte name", "FNABCDEFGHIJKLMNOxyz\0BFL0150FN\0"s, "ABCDEFGHIJKLMNO\0"s,
         true, 15},
        {"14 bytes agree", "FNABCDEFGHIJKLMNx\0BFL0150FN\0"s, "ABCDEFGHIJKLMNy\0"s, false, 15},
        {"empty name", "FNA\0BFL0120FN\0"s, "\0"s, false, 1},
    };
    for (const NameCase& c : cases) {
        Lookup lookup{c.area, c.name, "!\r\n"};
        Harness h(lookup.Document());
        LookUp(h, lookup);
        EXPECT_EQ(h.state().bBlock.lineSpacing, c.found ? 150 : 100) << c.what;
        EXPECT_EQ(h.Offset(), lookup.NameOffset() + c.returnAfter) << c.what;
    }
}

// Where no entry is found, bBlock keeps every field and the reader returns to
// the byte after the name.
TEST(NamedDefinitionLookup, EndsTheSearchWhereTheAreaEnds) {
    const NameCase cases[] = {
        {"empty name ends the area", "FNA\0BFL0120FN\0................FNHead\0BFL0150FN\0"s,
         "Head\0"s},
        {"empty first name", "FN\0................FNHead\0BFL0150FN\0"s, "Head\0"s},
        {"F then NUL", "F\0FNHead\0BFL0150FN\0"s, "Head\0"s},
        {"FFN is no pair", "FFNHead\0BFL0150FN\0"s, "Head\0"s},
        {"no entry at all", "xyz\r\n"s, "Head\0"s},
    };
    for (const NameCase& c : cases) {
        Lookup lookup{c.area, c.name, "!\r\n"};
        Harness h(lookup.Document());
        h.state().bBlock.indentMode = 2;
        h.state().bBlock.tabs.positions[0] = 9;
        FormatBlock before = h.state().bBlock;
        LookUp(h, lookup);
        EXPECT_TRUE(SameBlock(h.state().bBlock, before)) << c.what;
        EXPECT_EQ(h.Offset(), lookup.NameOffset() + 5) << c.what;
        EXPECT_EQ(h.Next(), '!') << c.what;
    }
}

// The area may stand after the name, at the end of the document: the end of
// the data inside it ends the search or the entry, and the lookup still
// returns to the byte after the name.
TEST(NamedDefinitionLookup, EndOfDataEndsTheSearchOrTheEntry) {
    struct Case {
        const char* what;
        std::string area;
        int16_t lineSpacing;
        int16_t indentMode;
    };
    const Case cases[] = {
        {"inside the area", "FNOther\0BFL0150BF"s, 100, -1},
        {"inside an entry name", "FNOther\0BFL0150FNHea"s, 100, -1},
        {"after F", "FNOther\0BFL0150F"s, 100, -1},
        {"inside the found entry", "FNHead\0BFL0150BFI2B"s, 150, 2},
        {"inside a definition", "FNHead\0BFL0150BFI"s, 150, 0},
    };
    for (const Case& c : cases) {
        std::string before = "Head\0!\r\n"s;
        Harness h(before + c.area);
        h.state().namedDefsOffset = int32_t(before.size());
        LookupNamedDefinition(HeldCursor(h), h.inst);
        EXPECT_EQ(h.state().bBlock.lineSpacing, c.lineSpacing) << c.what;
        EXPECT_EQ(h.state().bBlock.indentMode, c.indentMode) << c.what;
        EXPECT_EQ(h.Offset(), 5u) << c.what;
        EXPECT_EQ(h.Next(), '!') << c.what;
    }
}

// A name cut off by the end of the data is filled up with 0xFF bytes, which
// do not end it.
TEST(NamedDefinitionLookup, NameByteAtEndOfDataCountsAsFF) {
    Lookup lookup{"FNAb" + std::string(13, '\xFF') + "\0BFL0150FN\0"s, "Ab", ""};
    Harness h(lookup.Document());
    LookUp(h, lookup);
    EXPECT_EQ(h.state().bBlock.lineSpacing, 150);
    EXPECT_EQ(h.Offset(), uint32_t(lookup.Document().size()));
    EXPECT_EQ(h.Next(), kEndOfData);
}

// With the area and the name more than one buffer apart, both seeks reach the host.
Lookup FarApart() {
    return {"FNHead\0BFL0150FN\0"s, "Head\0"s, "!\r\n", std::string(3000, ' ')};
}

TEST(NamedDefinitionLookup, SeeksToTheAreaAndBackThroughTheHost) {
    Lookup lookup = FarApart();
    Harness h(lookup.Document());
    LookUp(h, lookup);
    EXPECT_EQ(h.state().bBlock.lineSpacing, 150);
    EXPECT_EQ(h.host.seeks,
              (std::vector<uint32_t>{lookup.NameOffset(), 0, lookup.NameOffset() + 5}));
    EXPECT_EQ(h.Next(), '!');
}

// The search is left out, but the reader goes back after the name: left at the
// area, a host whose failed seek moved it anyway would read on from there to
// the same "BG" line, again and again.
TEST(NamedDefinitionLookup, FailedSeekToTheAreaSkipsTheSearchAndGoesBackAfterTheName) {
    Lookup lookup = FarApart();
    Harness h(lookup.Document());
    h.host.failSeeksFrom = 1;  // the seek that positions the reader on the name succeeds
    FormatBlock before = h.state().bBlock;
    LookUp(h, lookup);
    EXPECT_TRUE(SameBlock(h.state().bBlock, before));
    EXPECT_EQ(h.host.seeks,
              (std::vector<uint32_t>{lookup.NameOffset(), 0, lookup.NameOffset() + 5}));
    EXPECT_EQ(h.Offset(), lookup.NameOffset() + 5);
    EXPECT_TRUE(h.log.empty());
}

TEST(NamedDefinitionLookup, FailedSeekBackLeavesTheReaderAtTheReturnOffset) {
    Lookup lookup = FarApart();
    Harness h(lookup.Document());
    h.host.failSeeksFrom = 2;
    LookUp(h, lookup);
    EXPECT_EQ(h.state().bBlock.lineSpacing, 150);
    EXPECT_EQ(h.host.seeks,
              (std::vector<uint32_t>{lookup.NameOffset(), 0, lookup.NameOffset() + 5}));
    EXPECT_EQ(h.Offset(), lookup.NameOffset() + 5);
    EXPECT_TRUE(h.log.empty());
}

TEST(NamedDefinitionLookup, SeeksInsideTheBufferMakeNoHostCall) {
    Lookup lookup{"FNHead\0BFL0150FN\0"s, "Head\0"s, "!\r\n"};
    Harness h(lookup.Document());
    h.Next();  // the whole document is now in the buffer
    LookUp(h, lookup);
    EXPECT_EQ(h.state().bBlock.lineSpacing, 150);
    EXPECT_TRUE(h.host.seeks.empty());
    EXPECT_EQ(h.Next(), '!');
}

}  // namespace

// The control lines of the header part and of each paragraph's definition group.
#pragma once

#include "definitions/format_definitions.h"
#include "definitions/named_definitions.h"
#include "input/byte_reader.h"
#include "interface/filter_instance.h"
#include "interface/start_values.h"

namespace manuscript {

inline constexpr uint16_t kCR = 0x0D;
inline constexpr uint16_t kLF = 0x0A;

// An inline group opens with 0x13 and closes with the pair 0x13 ")".
inline constexpr uint16_t kGroupOpener = 0x13;
inline constexpr uint16_t kGroupCloser = 0x29;

// What the end of data right after a 0x13 means to a group skip. Within a
// control line it ends the skip; in body text it counts as a nested opener,
// and the skip ends at the end of data met next.
enum class EndAfterOpener { kEndsSkip, kOpensGroup };

// Skips the group whose 0x13 was just read, through its closing pair; false
// when the data ends first.
inline bool SkipGroup(ReaderCursor& cursor, EndAfterOpener endAfterOpener) {
    int16_t depth = 0;
    for (;;) {
        uint16_t c = NextByte(cursor);
        if (c == kEndOfData) return false;
        if (c != kGroupOpener) continue;
        uint16_t next = NextByte(cursor);
        if (next == kEndOfData && endAfterOpener == EndAfterOpener::kEndsSkip) return false;
        depth = int16_t(next == kGroupCloser ? depth - 1 : depth + 1);
        if (depth < 0) return true;
    }
}

// Skips the rest of a line; current is the last byte read or put back. A line
// ends only at CR LF; inline groups on the way are skipped whole. Inline: it
// ends every control line, most often after two fetches.
inline void SkipLineRest(ReaderCursor& cursor, uint16_t current) {
    uint16_t c = current;
    for (;;) {
        if (c == kEndOfData) return;
        if (c == kCR) {
            c = NextByte(cursor);
            if (c == kLF || c == kEndOfData) return;
        } else if (c == kGroupOpener) {
            c = SkipGroup(cursor, EndAfterOpener::kEndsSkip) ? NextByte(cursor) : kEndOfData;
        } else {
            c = NextByte(cursor);
        }
    }
}

// How ParseControlLines ended.
enum class LinesEnd : uint8_t {
    kText,         // a text starts (scanMode 2)
    kGroupEnd,     // after a "*B" line
    kDocumentEnd,  // "*E" or the end of the data
};

struct LinesResult {
    LinesEnd end;
    // A "T" line of a paragraph gives its text's attribute word: the caller
    // reports the change from attrFlags and stores it.
    bool attributesGiven;
    uint16_t attributes;
};

// Reads lines until text starts, after a "*B" line, or at the document end.
// The place is held in the parser's own variables meanwhile.
LinesResult ParseControlLines(ReaderCursor& place, FilterInstance* inst);

// The letter after a "B" or "C" line's first byte, and what it reads. The
// two blocks' lines share these letters, except where noted.
enum class BlockLineLetter : uint8_t {
    kOther,         // nothing more is read
    kDefinition,    // "F": a definition letter and its value
    kLookup,        // "BG": a named definition
    kLeftAdjust,    // "L": two digits
    kDroppedField,  // "BM", "BR", "CR": two digits, read and not kept
    kWidth,         // "CW": two digits, not kept; marks that the group has one
};

constexpr BlockLineLetter BlockLineLetterOf(PendingBlock block, uint16_t c) {
    switch (c) {
        case 'F':
            return BlockLineLetter::kDefinition;
        case 'L':
            return BlockLineLetter::kLeftAdjust;
        case 'R':
            return BlockLineLetter::kDroppedField;
        case 'G':
            return block == kBBlock ? BlockLineLetter::kLookup : BlockLineLetter::kOther;
        case 'M':
            return block == kBBlock ? BlockLineLetter::kDroppedField : BlockLineLetter::kOther;
        case 'W':
            return block == kCBlock ? BlockLineLetter::kWidth : BlockLineLetter::kOther;
        default:
            return BlockLineLetter::kOther;
    }
}

// Reads what letter calls for into the block. restoring is set while the
// lines are read again on a return: then a tab list does not mark the tabs
// changed, and "CW" leaves stateFlags as it is. Inline, as the definitions
// it reads.
__attribute__((always_inline)) inline void ReadBlockLine(ReaderCursor& cursor, FilterInstance* inst,
                                                         PendingBlock block, uint16_t letter,
                                                         bool restoring) {
    FormatBlock& target = block == kBBlock ? inst->state.bBlock : inst->state.cBlock;
    switch (BlockLineLetterOf(block, letter)) {
        case BlockLineLetter::kDefinition:
            ParseFormatDefinition(
                cursor, inst,
                block == kBBlock ? DefinitionTarget::kBBlock : DefinitionTarget::kCBlock, 0,
                restoring);
            break;
        case BlockLineLetter::kLookup:
            if (inst->state.namedDefsOffset >= 0) {
                // Out of line, through a copy: the caller's place is never addressed.
                ReaderCursor copy = cursor;
                LookupNamedDefinition(copy, inst);
                cursor = copy;
            }
            break;
        case BlockLineLetter::kLeftAdjust:
            target.leftAdjust = int16_t(ReadDecimalField(cursor, 2));
            break;
        case BlockLineLetter::kWidth:
            if (!restoring) inst->save.stateFlags &= uint16_t(~kNoCwLine);
            ReadDecimalField(cursor, 2);
            break;
        case BlockLineLetter::kDroppedField:
            ReadDecimalField(cursor, 2);
            break;
        case BlockLineLetter::kOther:
            break;
    }
}

}  // namespace manuscript

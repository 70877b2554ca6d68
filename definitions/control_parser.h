// The control lines of the header part and of each paragraph's definition group.
#pragma once

#include "definitions/format_definitions.h"
#include "definitions/lines.h"
#include "definitions/named_definitions.h"
#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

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

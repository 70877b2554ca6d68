#include "definitions/control_parser.h"

#include "definitions/format_definitions.h"
#include "definitions/format_version.h"
#include "definitions/named_definitions.h"
#include "interface/output_routines.h"

namespace manuscript {
namespace {

constexpr uint16_t kHeaderTrigger = 8;   // after "PHB"
constexpr uint16_t kFooterTrigger = 16;  // after "PFB"

bool IsDigit1To9(uint16_t c) {
    return c >= '1' && c <= '9';
}

// What one call keeps for its definition group.
struct GroupFlags {
    bool firstBLine = true;
    bool firstCLine = true;
    bool keepGoing = true;
};

// The first "B" (or "C") line of a group, outside an inline region, marks
// where the group's lines are read again on return; the first "B" line also
// starts the B block anew (the C block is reset at paragraph terminators).
void BeginBlockLine(FilterInstance* inst, GroupFlags* flags, PendingBlock block,
                    uint32_t lineOffset) {
    SaveBlock& save = inst->save;
    if (save.regionKind == kInlineRegion) return;
    if (block == kBBlock && flags->firstBLine) {
        save.bDefOffset = int32_t(lineOffset);
        flags->firstBLine = false;
        ResetFormatBlock(inst, kBBlock);
    } else if (block == kCBlock && flags->firstCLine) {
        save.cDefOffset = int32_t(lineOffset);
        flags->firstCLine = false;
    }
}

// "*R", "*B", "*E". Returns the last byte read; sets ended at "*E".
uint16_t StarLine(ReaderCursor& cursor, FilterInstance* inst, GroupFlags* flags, bool* ended) {
    SaveBlock& save = inst->save;
    uint16_t s = NextByte(cursor);
    switch (s) {
        case 'R':
            inst->state.formatVersion = ReadDecimalField(cursor, 1);
            save.scanMode = kHeaderLines;
            return s;
        case 'B': {
            uint16_t next = NextByte(cursor);
            if (next == '1') inst->state.levelMode = 1;
            save.bDefOffset = -1;
            save.cDefOffset = -1;
            save.attrFlags = 0;  // nothing is reported
            save.scanMode = kParagraphLines;
            flags->keepGoing = false;
            return next;
        }
        case 'E':
            *ended = true;
            return s;
        default:
            return s;
    }
}

// "FI-05", "F3I7": the level indent step, or without digit the base step.
uint16_t LevelIndentStep(ReaderCursor& cursor, FilterInstance* inst, int digit) {
    uint16_t sign = NextByte(cursor);
    bool negative = sign == '-';
    if (!negative) UngetByte(cursor);
    int16_t value = int16_t(ReadDecimalField(cursor, 2));
    if (negative) value = int16_t(-value);
    if (digit == 0)
        inst->state.levelIndentBase = value;
    else
        inst->state.levelIndentSteps[digit - 1] = value;
    return sign;
}

uint16_t FLine(ReaderCursor& cursor, FilterInstance* inst) {
    uint16_t k = NextByte(cursor);
    int digit = 0;  // "F0H" is not a level: "0" is the letter
    if (IsDigit1To9(k)) {
        UngetByte(cursor);
        digit = ReadDecimalField(cursor, 1);
        k = NextByte(cursor);
    }
    switch (k) {
        case 'H':
        case 'T':
        case 'S': {
            // "FS" defines into the B block, whatever its digit.
            const DefinitionTarget target = k == 'H'   ? DefinitionTarget::kHLevels
                                            : k == 'T' ? DefinitionTarget::kTLevels
                                                       : DefinitionTarget::kBBlock;
            ParseFormatDefinition(cursor, inst, target, k == 'S' ? 0 : digit, false);
            break;
        }
        case 'I':
            return LevelIndentStep(cursor, inst, digit);
        case 'N': {
            if (inst->save.scanMode != kHeaderLines) break;
            // The area begins at the "F" (or the digit after it).
            inst->state.namedDefsOffset = int32_t(CurrentOffset(cursor) - 2);
            // Out of line, through a copy: the caller's place is never addressed.
            ReaderCursor copy = cursor;
            const uint16_t last = PassNamedArea(copy, inst);
            cursor = copy;
            return last;
        }
        default:
            break;
    }
    return k;
}

// "PHB" and "PFB" let a "T" line of the header part open a region.
uint16_t PLine(ReaderCursor& cursor, FilterInstance* inst) {
    uint16_t c = NextByte(cursor);
    if (!IsDigit1To9(c)) UngetByte(cursor);
    uint16_t k = NextByte(cursor);
    if (k != 'H' && k != 'F') return k;
    uint16_t b = NextByte(cursor);
    if (b == 'B')
        inst->save.regionTrigger = k == 'H' ? kHeaderTrigger : kFooterTrigger;
    else
        UngetByte(cursor);
    return b;
}

uint16_t SLine(ReaderCursor& cursor, FilterInstance* inst) {
    if (inst->state.levelMode) inst->save.useHLevels = 1;
    uint16_t c = NextByte(cursor);
    if (c != 'B') return c;
    c = NextByte(cursor);
    if (c == '3') inst->save.useHLevels = 0;
    return c;
}

// The paragraph's text follows the "T" directly. In the header part a
// trigger opens a region; in a paragraph the text's attribute word is the
// level's, which the caller applies.
LinesResult TLine(ReaderCursor& cursor, FilterInstance* inst) {
    SaveBlock& save = inst->save;
    LinesResult result = {LinesEnd::kText, false, 0};
    if (save.scanMode == kHeaderLines) {
        if (save.regionTrigger == kHeaderTrigger || save.regionTrigger == kFooterTrigger) {
            ReportRegionStart(inst, int32_t(CurrentOffset(cursor)));
            save.regionKind = kParserRegion;
            save.attrFlags = inst->state.cBlock.attrFlags;
        }
    } else if (save.scanMode == kParagraphLines) {
        int level = LevelInUse(save.nestLevel);
        result.attributesGiven = true;
        result.attributes = save.useHLevels         ? save.hLevels[level].attrFlags
                            : inst->state.levelMode ? save.tLevels[level].attrFlags
                                                    : save.tLevels[0].attrFlags;
    }
    save.scanMode = kBodyText;
    return result;
}

// A "B" or "C" line after its first byte; returns the last byte read.
template <PendingBlock block>
__attribute__((always_inline)) inline uint16_t BlockLine(ReaderCursor& cursor, FilterInstance* inst,
                                                         GroupFlags* flags) {
    BeginBlockLine(inst, flags, block, CurrentOffset(cursor) - 1);
    // The line goes on from its second byte, whatever its letters.
    const uint16_t letter = uint16_t(NextByte(cursor));
    if (letter != kEndOfData) ReadBlockLine(cursor, inst, block, letter, false);
    return letter;
}

// The lines of one call. Everything it calls with the cursor is inlined, or
// given a copy, so that the place stays in registers.
inline LinesResult ReadLines(ReaderCursor& cursor, FilterInstance* inst) {
    SaveBlock& save = inst->save;
    GroupFlags flags;
    for (;;) {
        const uint16_t b = NextByte(cursor);
        if (b == kEndOfData) return {LinesEnd::kDocumentEnd, false, 0};
        uint16_t last = b;  // the last byte read, where the rest-of-line skip starts
        switch (b) {
            case kVersionTraits[kVersion1].lineTextStart:
            case kVersionTraits[kVersion2].lineTextStart:
                // A text that starts at a line start, without a "T" line, in
                // the version whose byte this is.
                if (FormatVersionKindOf(inst->state.formatVersion) ==
                    (b == kVersionTraits[kVersion1].lineTextStart ? kVersion1 : kVersion2)) {
                    UngetByte(cursor);
                    save.scanMode = kBodyText;
                    return {LinesEnd::kText, false, 0};
                }
                break;
            case '*': {
                bool ended = false;
                last = StarLine(cursor, inst, &flags, &ended);
                if (ended) return {LinesEnd::kDocumentEnd, false, 0};
                break;
            }
            case '+':
                ++save.nestLevel;
                break;
            case '-':
                --save.nestLevel;
                break;
            // Apart, so that each block's line is read by code of its own:
            // the lines of a group come in no order that a test of the block
            // could be predicted by.
            case 'B':
                last = BlockLine<kBBlock>(cursor, inst, &flags);
                break;
            case 'C':
                last = BlockLine<kCBlock>(cursor, inst, &flags);
                break;
            case 'F':
                last = FLine(cursor, inst);
                break;
            case 'P':
                last = PLine(cursor, inst);
                break;
            case 'S':
                last = SLine(cursor, inst);
                break;
            case 'T':
                return TLine(cursor, inst);
            default:
                break;  // unknown lines, empty lines included
        }
        SkipLineRest(cursor, last);
        if (!flags.keepGoing) return {LinesEnd::kGroupEnd, false, 0};
    }
}

}  // namespace

LinesResult ParseControlLines(ReaderCursor& place, FilterInstance* inst) {
    inst->save.stateFlags |= kNoCwLine;
    ReaderCursor cursor = place;
    const LinesResult result = ReadLines(cursor, inst);
    place = cursor;
    return result;
}

}  // namespace manuscript

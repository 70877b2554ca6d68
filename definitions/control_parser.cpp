#include "definitions/control_parser.h"

#include "definitions/format_definitions.h"
#include "definitions/named_definitions.h"
#include "interface/output_routines.h"
#include "text/attributes.h"
#include "text/inline_groups.h"

namespace manuscript {
namespace {

constexpr uint16_t kVersion1TextStart = 0xFF;

constexpr uint16_t kHeaderTrigger = 8;   // after "PHB"
constexpr uint16_t kFooterTrigger = 16;  // after "PFB"

// The offset of the line whose first byte was just fetched.
uint32_t LineOffset(const ByteReader* reader) {
    return CurrentOffset(reader) - 1;
}

bool IsDigit1To9(uint16_t c) {
    return c >= '1' && c <= '9';
}

// The flags that one call keeps for its definition group.
struct GroupFlags {
    bool firstBLine = true;
    bool firstCLine = true;
    bool keepGoing = true;
};

}  // namespace

uint16_t SkipGroupInLine(ByteReader* reader) {
    int16_t depth = 0;
    for (;;) {
        uint16_t c = NextByte(reader);
        if (c == kEndOfData) return kEndOfData;
        if (c == kGroupOpener) {
            uint16_t next = NextByte(reader);
            if (next == kEndOfData) return kEndOfData;
            depth = int16_t(next == kGroupCloser ? depth - 1 : depth + 1);
            if (depth < 0) return NextByte(reader);
        }
    }
}

namespace {

// "*R", "*B", "*E". Returns the last byte read, or kEndOfData with ended set.
uint16_t StarLine(ByteReader* reader, FilterInstance* inst, GroupFlags* flags, bool* ended) {
    SaveBlock& save = inst->save;
    uint16_t s = NextByte(reader);
    switch (s) {
        case 'R':
            inst->state.formatVersion = ReadDecimalField(reader, 1);
            save.scanMode = kHeaderLines;
            return s;
        case 'B': {
            uint16_t next = NextByte(reader);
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

uint16_t BLine(ByteReader* reader, FilterInstance* inst, GroupFlags* flags, uint32_t lineOffset) {
    FormatBlock& block = inst->state.bBlock;
    if (flags->firstBLine && inst->save.regionKind != kInlineRegion) {
        inst->save.bDefOffset = int32_t(lineOffset);
        flags->firstBLine = false;
        ResetFormatBlock(inst, kResetBBlock);
    }
    uint16_t k = NextByte(reader);
    switch (k) {
        case 'F':
            ParseFormatDefinition<DefinitionTarget::kBBlock>(reader, inst, 0, false);
            break;
        case 'G':
            if (inst->state.namedDefsOffset >= 0) LookupNamedDefinition(reader, inst);
            break;
        case 'L':
            block.leftAdjust = int16_t(ReadDecimalField(reader, 2));
            break;
        case 'M':
        case 'R':
            ReadDecimalField(reader, 2);
            break;  // read, not kept
        default:
            break;
    }
    return k;
}

uint16_t CLine(ByteReader* reader, FilterInstance* inst, GroupFlags* flags, uint32_t lineOffset) {
    // cBlock is reset at paragraph terminators, not here.
    if (flags->firstCLine && inst->save.regionKind != kInlineRegion) {
        inst->save.cDefOffset = int32_t(lineOffset);
        flags->firstCLine = false;
    }
    uint16_t k = NextByte(reader);
    switch (k) {
        case 'F':
            ParseFormatDefinition<DefinitionTarget::kCBlock>(reader, inst, 0, false);
            break;
        case 'L':
            inst->state.cBlock.leftAdjust = int16_t(ReadDecimalField(reader, 2));
            break;
        case 'R':
            ReadDecimalField(reader, 2);
            break;
        case 'W':
            inst->save.stateFlags &= uint16_t(~kNoCwLine);
            ReadDecimalField(reader, 2);
            break;
        default:
            break;
    }
    return k;
}

// "FI-05", "F3I7": the level indent step, or without digit the base step.
uint16_t LevelIndentStep(ByteReader* reader, FilterInstance* inst, int digit) {
    uint16_t sign = NextByte(reader);
    bool negative = sign == '-';
    if (!negative) UngetByte(reader);
    int16_t value = int16_t(ReadDecimalField(reader, 2));
    if (negative) value = int16_t(-value);
    if (digit == 0)
        inst->state.levelIndentBase = value;
    else
        inst->state.levelIndentSteps[digit - 1] = value;
    return sign;
}

// Passes over the named-definition area; it ends at an entry with an empty
// name, whose end is recorded. Returns the last byte read.
uint16_t SkipNamedArea(ByteReader* reader, FilterInstance* inst) {
    inst->state.namedDefsEnd = -1;
    for (;;) {
        uint16_t c;
        do {  // the entry's name, up to and including its NUL
            c = NextByte(reader);
            if (c == kEndOfData) return c;
        } while (c != 0);
        do {  // the next "F" "N"; the byte after an "F" is not looked at again
            do {
                c = NextByte(reader);
                if (c == kEndOfData) return c;
            } while (c != 'F');
            c = NextByte(reader);
            if (c == kEndOfData) return c;
        } while (c != 'N');
        c = NextByte(reader);
        if (c == 0) inst->state.namedDefsEnd = int32_t(CurrentOffset(reader));
        if (c == 0 || c == kEndOfData) return c;
    }
}

uint16_t FLine(ByteReader* reader, FilterInstance* inst) {
    uint16_t k = NextByte(reader);
    int digit = 0;  // "F0H" is not a level: "0" is the letter
    if (IsDigit1To9(k)) {
        UngetByte(reader);
        digit = ReadDecimalField(reader, 1);
        k = NextByte(reader);
    }
    switch (k) {
        case 'H':
            ParseFormatDefinition<DefinitionTarget::kHLevels>(reader, inst, digit, false);
            break;
        case 'T':
            ParseFormatDefinition<DefinitionTarget::kTLevels>(reader, inst, digit, false);
            break;
        case 'S':
            ParseFormatDefinition<DefinitionTarget::kBBlock>(reader, inst, 0, false);
            break;
        case 'I':
            return LevelIndentStep(reader, inst, digit);
        case 'N':
            if (inst->save.scanMode != kHeaderLines) break;
            // The area begins at the "F" (or the digit after it).
            inst->state.namedDefsOffset = int32_t(CurrentOffset(reader) - 2);
            return SkipNamedArea(reader, inst);
        default:
            break;
    }
    return k;
}

// "PHB" and "PFB" let a "T" line of the header part open a region.
uint16_t PLine(ByteReader* reader, FilterInstance* inst) {
    uint16_t c = NextByte(reader);
    if (!IsDigit1To9(c)) UngetByte(reader);
    uint16_t k = NextByte(reader);
    if (k != 'H' && k != 'F') return k;
    uint16_t b = NextByte(reader);
    if (b == 'B')
        inst->save.regionTrigger = k == 'H' ? kHeaderTrigger : kFooterTrigger;
    else
        UngetByte(reader);
    return b;
}

uint16_t SLine(ByteReader* reader, FilterInstance* inst) {
    if (inst->state.levelMode) inst->save.useHLevels = 1;
    uint16_t c = NextByte(reader);
    if (c != 'B') return c;
    c = NextByte(reader);
    if (c == '3') inst->save.useHLevels = 0;
    return c;
}

// The paragraph's text follows the "T" directly.
void TLine(ByteReader* reader, FilterInstance* inst) {
    SaveBlock& save = inst->save;
    if (save.scanMode == kHeaderLines) {
        if (save.regionTrigger == kHeaderTrigger || save.regionTrigger == kFooterTrigger) {
            ReportRegionStart(inst, int32_t(CurrentOffset(reader)));
            save.regionKind = kParserRegion;
            save.attrFlags = inst->state.cBlock.attrFlags;
        }
    } else if (save.scanMode == kParagraphLines) {
        int level = LevelInUse(save.nestLevel);
        uint16_t bits = save.useHLevels         ? save.hLevels[level].attrFlags
                        : inst->state.levelMode ? save.tLevels[level].attrFlags
                                                : save.tLevels[0].attrFlags;
        TransitionAttributes(inst, bits);
        save.attrFlags = bits;
    }
    save.scanMode = kBodyText;
}

}  // namespace

int16_t ParseControlLines(ByteReader* reader, FilterInstance* inst) {
    SaveBlock& save = inst->save;
    save.stateFlags |= kNoCwLine;
    GroupFlags flags;
    for (;;) {
        uint16_t b = NextByte(reader);
        uint16_t last = b;  // what the rest-of-line skip starts from
        switch (b) {
            case kEndOfData:
                return kDocumentEnded;
            case kVersion1TextStart:
            case kGroupOpener:
                // Text starting at a line start: 0xFF in version 1, 0x13 in version 2.
                if (inst->state.formatVersion == (b == kGroupOpener ? 2 : 1)) {
                    UngetByte(reader);
                    save.scanMode = kBodyText;
                    return kLinesGoOn;
                }
                break;
            case '*': {
                bool ended = false;
                last = StarLine(reader, inst, &flags, &ended);
                if (ended) return kDocumentEnded;
                break;
            }
            case '+':
                ++save.nestLevel;
                break;
            case '-':
                --save.nestLevel;
                break;
            case 'B':
                last = BLine(reader, inst, &flags, LineOffset(reader));
                break;
            case 'C':
                last = CLine(reader, inst, &flags, LineOffset(reader));
                break;
            case 'F':
                last = FLine(reader, inst);
                break;
            case 'P':
                last = PLine(reader, inst);
                break;
            case 'S':
                last = SLine(reader, inst);
                break;
            case 'T':
                TLine(reader, inst);
                return kLinesGoOn;
            default:
                break;  // unknown lines, empty lines included
        }
        SkipLineRest(reader, last);
        if (!flags.keepGoing) return kLinesGoOn;
    }
}

}  // namespace manuscript

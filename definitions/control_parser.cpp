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
uint32_t LineOffset(const ReaderCursor& cursor) {
    return CurrentOffset(cursor) - 1;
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

// The first "B" line of a group (outside an inline region) marks where the
// group's definitions are read again on return, and starts the B block anew.
void BeginBLine(FilterInstance* inst, GroupFlags* flags, uint32_t lineOffset) {
    if (flags->firstBLine && inst->save.regionKind != kInlineRegion) {
        inst->save.bDefOffset = int32_t(lineOffset);
        flags->firstBLine = false;
        ResetFormatBlock(inst, kResetBBlock);
    }
}

// The same for "C" lines; the C block is reset at paragraph terminators, not here.
void BeginCLine(FilterInstance* inst, GroupFlags* flags, uint32_t lineOffset) {
    if (flags->firstCLine && inst->save.regionKind != kInlineRegion) {
        inst->save.cDefOffset = int32_t(lineOffset);
        flags->firstCLine = false;
    }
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

uint16_t SLine(ReaderCursor& cursor, FilterInstance* inst) {
    if (inst->state.levelMode) inst->save.useHLevels = 1;
    uint16_t c = NextByte(cursor);
    if (c != 'B') return c;
    c = NextByte(cursor);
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

// What a control line is. Most lines are told by their first byte; "B" and
// "C" lines by their second byte too, and "BF" and "CF" lines by the
// definition letter as well, so that one dispatch takes a line to its rule.
enum class LineStart : uint8_t {
    kOther,
    kTextStart,
    kStar,
    kNestIn,
    kNestOut,
    kB,
    kC,
    kF,
    kP,
    kS,
    kT,
    kCount
};
enum class SecondByte : uint8_t { kOther, kF, kG, kL, kM, kR, kW, kCount };

constexpr LineStart LineStartOf(uint8_t c) {
    switch (c) {
        case kVersion1TextStart:
        case kGroupOpener:
            return LineStart::kTextStart;
        case '*':
            return LineStart::kStar;
        case '+':
            return LineStart::kNestIn;
        case '-':
            return LineStart::kNestOut;
        case 'B':
            return LineStart::kB;
        case 'C':
            return LineStart::kC;
        case 'F':
            return LineStart::kF;
        case 'P':
            return LineStart::kP;
        case 'S':
            return LineStart::kS;
        case 'T':
            return LineStart::kT;
        default:
            return LineStart::kOther;
    }
}

constexpr SecondByte SecondByteOf(uint8_t c) {
    switch (c) {
        case 'F':
            return SecondByte::kF;
        case 'G':
            return SecondByte::kG;
        case 'L':
            return SecondByte::kL;
        case 'M':
            return SecondByte::kM;
        case 'R':
            return SecondByte::kR;
        case 'W':
            return SecondByte::kW;
        default:
            return SecondByte::kOther;
    }
}

constexpr int kDefinitionLetterCount = int(DefinitionLetter::kCount);

enum class LineKind : uint8_t {
    kOther,  // unknown lines, empty lines included
    kTextStart,
    kStar,
    kNestIn,
    kNestOut,
    kF,
    kP,
    kS,
    kT,
    kBLookup,        // "BG"
    kBLeftAdjust,    // "BL"
    kBDroppedField,  // "BM", "BR": read, not kept
    kBOther,
    kCLeftAdjust,    // "CL"
    kCDroppedField,  // "CR"
    kCWidth,         // "CW"
    kCOther,
    // "BF" and "CF" lines, in the order of the definition letters
    kBAttributes,
    kBFont,
    kBIndentMode,
    kBAlignment,
    kBLineSpacing,
    kBTabs,
    kBOtherLetter,
    kCAttributes,
    kCFont,
    kCIndentMode,
    kCAlignment,
    kCLineSpacing,
    kCTabs,
    kCOtherLetter,
    kCount
};
static_assert(int(LineKind::kBOtherLetter) - int(LineKind::kBAttributes) ==
                  int(DefinitionLetter::kOther) &&
              int(LineKind::kCOtherLetter) - int(LineKind::kCAttributes) ==
                  int(DefinitionLetter::kOther) &&
              int(LineKind::kCAttributes) - int(LineKind::kBAttributes) == kDefinitionLetterCount);

constexpr LineKind LineKindOf(LineStart start, SecondByte second, DefinitionLetter letter) {
    switch (start) {
        case LineStart::kB:
            switch (second) {
                case SecondByte::kF:
                    return LineKind(int(LineKind::kBAttributes) + int(letter));
                case SecondByte::kG:
                    return LineKind::kBLookup;
                case SecondByte::kL:
                    return LineKind::kBLeftAdjust;
                case SecondByte::kM:
                case SecondByte::kR:
                    return LineKind::kBDroppedField;
                default:
                    return LineKind::kBOther;
            }
        case LineStart::kC:
            switch (second) {
                case SecondByte::kF:
                    return LineKind(int(LineKind::kCAttributes) + int(letter));
                case SecondByte::kL:
                    return LineKind::kCLeftAdjust;
                case SecondByte::kR:
                    return LineKind::kCDroppedField;
                case SecondByte::kW:
                    return LineKind::kCWidth;
                default:
                    return LineKind::kCOther;
            }
        case LineStart::kTextStart:
            return LineKind::kTextStart;
        case LineStart::kStar:
            return LineKind::kStar;
        case LineStart::kNestIn:
            return LineKind::kNestIn;
        case LineStart::kNestOut:
            return LineKind::kNestOut;
        case LineStart::kF:
            return LineKind::kF;
        case LineStart::kP:
            return LineKind::kP;
        case LineStart::kS:
            return LineKind::kS;
        case LineStart::kT:
            return LineKind::kT;
        default:
            return LineKind::kOther;
    }
}

// Bytes after the line start that telling the line takes: the second byte
// of a "B" or "C" line, and the letter of a definition.
constexpr int BytesTaken(LineStart start, SecondByte second) {
    if (start != LineStart::kB && start != LineStart::kC) return 0;
    return second == SecondByte::kF ? 2 : 1;
}

// The rules above as tables, so that a line is told without a branch.
struct LineTables {
    LineStart startOf[256];
    SecondByte secondOf[256];
    DefinitionLetter letterOf[256];
    LineKind kind[int(LineStart::kCount)][int(SecondByte::kCount)][kDefinitionLetterCount];
    uint8_t taken[int(LineStart::kCount)][int(SecondByte::kCount)];
};

constexpr LineTables BuildLineTables() {
    LineTables t{};
    for (int c = 0; c < 256; ++c) {
        t.startOf[c] = LineStartOf(uint8_t(c));
        t.secondOf[c] = SecondByteOf(uint8_t(c));
        t.letterOf[c] = DefinitionLetterOf(uint16_t(c));
    }
    for (int s = 0; s < int(LineStart::kCount); ++s)
        for (int k = 0; k < int(SecondByte::kCount); ++k) {
            t.taken[s][k] = uint8_t(BytesTaken(LineStart(s), SecondByte(k)));
            for (int l = 0; l < kDefinitionLetterCount; ++l)
                t.kind[s][k][l] = LineKindOf(LineStart(s), SecondByte(k), DefinitionLetter(l));
        }
    return t;
}

constexpr LineTables kLineTables = BuildLineTables();

struct LineHead {
    LineKind kind;
    uint16_t last;  // the last byte taken, where the rest-of-line skip starts
};

// Tells the line that starts with start and takes the bytes that tell it.
// While the buffer holds them they are looked at before they are taken.
inline LineHead ReadLineHead(ReaderCursor& cursor, uint8_t start) {
    const LineTables& t = kLineTables;
    const LineStart s = t.startOf[start];
    if (BytesAhead(cursor) >= 2) {
        const uint8_t second = PeekByte(cursor, 0);
        const SecondByte k = t.secondOf[second];
        const int taken = t.taken[int(s)][int(k)];
        const LineKind kind = t.kind[int(s)][int(k)][int(t.letterOf[PeekByte(cursor, 1)])];
        SkipAhead(cursor, taken);
        return {kind, taken != 0 ? uint16_t(second) : uint16_t(start)};
    }
    if (BytesTaken(s, SecondByte::kOther) == 0)
        return {LineKindOf(s, SecondByte::kOther, DefinitionLetter::kOther), start};
    const uint16_t second = NextByte(cursor);
    const SecondByte k = second == kEndOfData ? SecondByte::kOther : t.secondOf[second];
    DefinitionLetter letter = DefinitionLetter::kOther;
    if (k == SecondByte::kF) letter = DefinitionLetterOf(NextByte(cursor));
    return {LineKindOf(s, k, letter), second};
}

template <DefinitionLetter letter>
void BDefinition(ReaderCursor& cursor, FilterInstance* inst, GroupFlags* flags,
                 uint32_t lineOffset) {
    BeginBLine(inst, flags, lineOffset);
    if constexpr (letter != DefinitionLetter::kOther)  // else the letter alone is consumed
        ReadDefinitionValue<DefinitionTarget::kBBlock, letter>(cursor, inst, 0, false);
}

template <DefinitionLetter letter>
void CDefinition(ReaderCursor& cursor, FilterInstance* inst, GroupFlags* flags,
                 uint32_t lineOffset) {
    BeginCLine(inst, flags, lineOffset);
    if constexpr (letter != DefinitionLetter::kOther)
        ReadDefinitionValue<DefinitionTarget::kCBlock, letter>(cursor, inst, 0, false);
}

// The lines of one call, read through a cursor that lives in the caller.
inline int16_t ReadLines(ReaderCursor& cursor, FilterInstance* inst) {
    using L = DefinitionLetter;
    SaveBlock& save = inst->save;
    GroupFlags flags;
    for (;;) {
        const uint16_t b = NextByte(cursor);
        if (b == kEndOfData) return kDocumentEnded;
        const uint32_t lineOffset = LineOffset(cursor);
        const LineHead head = ReadLineHead(cursor, uint8_t(b));
        uint16_t last = head.last;  // what the rest-of-line skip starts from
        switch (head.kind) {
            case LineKind::kTextStart:
                // Text starting at a line start: 0xFF in version 1, 0x13 in version 2.
                if (inst->state.formatVersion == (b == kGroupOpener ? 2 : 1)) {
                    UngetByte(cursor);
                    save.scanMode = kBodyText;
                    return kLinesGoOn;
                }
                break;
            case LineKind::kStar: {
                bool ended = false;
                last = WithReader(cursor,
                                  [&](ByteReader* r) { return StarLine(r, inst, &flags, &ended); });
                if (ended) return kDocumentEnded;
                break;
            }
            case LineKind::kNestIn:
                ++save.nestLevel;
                break;
            case LineKind::kNestOut:
                --save.nestLevel;
                break;
            case LineKind::kF:
                last = WithReader(cursor, [&](ByteReader* r) { return FLine(r, inst); });
                break;
            case LineKind::kP:
                last = WithReader(cursor, [&](ByteReader* r) { return PLine(r, inst); });
                break;
            case LineKind::kS:
                last = SLine(cursor, inst);
                break;
            case LineKind::kT:
                WithReader(cursor, [&](ByteReader* r) { TLine(r, inst); });
                return kLinesGoOn;
            case LineKind::kBLookup:
                BeginBLine(inst, &flags, lineOffset);
                if (inst->state.namedDefsOffset >= 0)
                    WithReader(cursor, [&](ByteReader* r) { LookupNamedDefinition(r, inst); });
                break;
            case LineKind::kBLeftAdjust:
                BeginBLine(inst, &flags, lineOffset);
                inst->state.bBlock.leftAdjust = int16_t(ReadDecimalField(cursor, 2));
                break;
            case LineKind::kBDroppedField:
                BeginBLine(inst, &flags, lineOffset);
                ReadDecimalField(cursor, 2);
                break;
            case LineKind::kBOther:
                BeginBLine(inst, &flags, lineOffset);
                break;
            case LineKind::kCLeftAdjust:
                BeginCLine(inst, &flags, lineOffset);
                inst->state.cBlock.leftAdjust = int16_t(ReadDecimalField(cursor, 2));
                break;
            case LineKind::kCDroppedField:
                BeginCLine(inst, &flags, lineOffset);
                ReadDecimalField(cursor, 2);
                break;
            case LineKind::kCWidth:
                BeginCLine(inst, &flags, lineOffset);
                save.stateFlags &= uint16_t(~kNoCwLine);
                ReadDecimalField(cursor, 2);
                break;
            case LineKind::kCOther:
                BeginCLine(inst, &flags, lineOffset);
                break;
            case LineKind::kBAttributes:
                BDefinition<L::kAttributes>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kBFont:
                BDefinition<L::kFont>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kBIndentMode:
                BDefinition<L::kIndentMode>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kBAlignment:
                BDefinition<L::kAlignment>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kBLineSpacing:
                BDefinition<L::kLineSpacing>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kBTabs:
                BDefinition<L::kTabs>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kBOtherLetter:
                BDefinition<L::kOther>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kCAttributes:
                CDefinition<L::kAttributes>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kCFont:
                CDefinition<L::kFont>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kCIndentMode:
                CDefinition<L::kIndentMode>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kCAlignment:
                CDefinition<L::kAlignment>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kCLineSpacing:
                CDefinition<L::kLineSpacing>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kCTabs:
                CDefinition<L::kTabs>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kCOtherLetter:
                CDefinition<L::kOther>(cursor, inst, &flags, lineOffset);
                break;
            case LineKind::kOther:
            case LineKind::kCount:
                break;  // unknown lines, empty lines included
        }
        // A "B" or "C" line goes on from its second byte, whatever its letters.
        SkipLineRest(cursor, last);
        if (!flags.keepGoing) return kLinesGoOn;
    }
}

}  // namespace

int16_t ParseControlLines(ByteReader* reader, FilterInstance* inst) {
    inst->save.stateFlags |= kNoCwLine;
    ReaderCursor cursor = CursorOf(reader);
    const int16_t result = ReadLines(cursor, inst);
    StoreCursor(cursor);
    return result;
}

}  // namespace manuscript

#include "text/body_scanner.h"

#include "definitions/control_parser.h"
#include "definitions/format_definitions.h"
#include "definitions/format_version.h"
#include "interface/output_routines.h"
#include "paragraph/paragraph_format.h"
#include "text/attributes.h"
#include "text/inline_groups.h"

namespace manuscript {
namespace {

enum class ByteAction : uint8_t {
    kChar,             // ReportChar(byte)
    kDrop,             // nothing
    kTerminator,       // 0x00: the paragraph ends
    kInTextBreak,      // 0x1D (and 0x11 where the version escapes): a break without header lines
    kSpecialTab,       // 0x10: special character 1
    kSpecialTabSkip2,  // 0x10 where the version gives it two operands: then two bytes unread
    kSoftHyphen,       // 0x1F: special character 3
    kHardHyphen,       // 0x1E: special character 6
    kAttributePair,    // 0x12 b1 b2
    kInlineGroup,      // 0x13 where the version has groups
    kEscape,           // 0xFF where the version escapes
};

struct ByteTable {
    ByteAction action[256];
};

// One table per version; rows as the format defines them, versions differing
// only at 0x10, 0x11, 0x13 and 0xFF, as their traits say.
constexpr ByteTable BuildByteTable(const VersionTraits& version) {
    ByteTable t{};
    for (int b = 0; b < 256; ++b) t.action[b] = ByteAction::kChar;
    t.action[0x00] = ByteAction::kTerminator;
    t.action[0x01] = ByteAction::kDrop;
    t.action[0x02] = ByteAction::kDrop;
    t.action[0x10] =
        version.tabOperands == 2 ? ByteAction::kSpecialTabSkip2 : ByteAction::kSpecialTab;
    t.action[0x11] = version.escapes ? ByteAction::kInTextBreak : ByteAction::kChar;
    t.action[0x12] = ByteAction::kAttributePair;
    t.action[0x13] = version.groups ? ByteAction::kInlineGroup : ByteAction::kDrop;
    t.action[0x1A] = ByteAction::kDrop;
    t.action[0x1C] = ByteAction::kDrop;
    t.action[0x1D] = ByteAction::kInTextBreak;
    t.action[0x1E] = ByteAction::kHardHyphen;
    t.action[0x1F] = ByteAction::kSoftHyphen;
    t.action[0xFF] = version.escapes ? ByteAction::kEscape : ByteAction::kDrop;
    return t;
}

constexpr bool TabOperandsAreZeroOrTwo() {
    for (const VersionTraits& version : kVersionTraits)
        if (version.tabOperands != 0 && version.tabOperands != 2) return false;
    return true;
}
static_assert(TabOperandsAreZeroOrTwo(), "the byte table knows a special tab with 0 or 2 operands");

constexpr ByteTable kByteTables[kFormatVersionKinds] = {
    BuildByteTable(kVersionTraits[kVersion1]), BuildByteTable(kVersionTraits[kVersion2]),
    BuildByteTable(kVersionTraits[kOtherVersion])};

// The table's widest row, 0x20 to 0xFE, is a character in every version: one
// range test takes the bytes that make up nearly all of a text past the
// table. Bytes below 0x20, 0xFF and kEndOfData fall outside.
constexpr bool IsPlainCharacter(uint32_t c) {
    return c - 0x20 < 0xFF - 0x20;
}
static_assert(IsPlainCharacter(0x20) && IsPlainCharacter(0xFE) && !IsPlainCharacter(0x1F) &&
              !IsPlainCharacter(0xFF) && !IsPlainCharacter(kEndOfData));

// Operands missing at the end of data count as 0xFF (the low byte of kEndOfData).
uint8_t Operand(ReaderCursor& cursor) {
    return uint8_t(NextByte(cursor));
}

// The run of characters from here on, reported one by one, with the
// attribute pairs met on the way; returns the first byte that is neither. A
// function of its own, so that the loop stays this small; a pair, the byte
// that most often ends a run of characters, does not leave it. On a cache
// line of its own: where the loop happens to fall moved the text figure by
// a tenth whenever code before it changed size. The place is copied in and
// out, so that the loop keeps it in registers across the reports.
__attribute__((noinline, aligned(64))) uint16_t ReportCharacters(ReaderCursor& place,
                                                                 FilterInstance* inst,
                                                                 const ByteTable& table) {
    ReaderCursor cursor = place;
    for (;;) {
        const uint32_t c = NextByte(cursor);
        if (IsPlainCharacter(c)) {
            ReportChar(inst, uint16_t(c));
        } else if (c != kEndOfData && table.action[c] == ByteAction::kAttributePair) {
            uint8_t b1 = Operand(cursor);
            uint8_t b2 = Operand(cursor);
            ApplyAttributePair(inst, b1, b2);
        } else {
            place = cursor;
            return uint16_t(c);
        }
    }
}

constexpr uint8_t kEscapeRegionMarker = 0x82;
constexpr uint8_t kEscapeNothing = 0x81;

// How a body scan ended.
enum class ScanEnd { kToLines, kChunkEnd, kDocumentEnd };

// A paragraph break ends the chunk when the host asks and no region is open.
bool ChunkEndsAtBreak(FilterInstance* inst) {
    return ReportBreak(inst, kBreakParagraph) == 1 && inst->save.regionKind == kNoRegion;
}

ScanEnd ParagraphTerminator(ReaderCursor& cursor, FilterInstance* inst) {
    SaveBlock& save = inst->save;
    save.useHLevels = 0;
    if (save.regionKind != kInlineRegion) {
        // The next paragraph's definitions are read again from here on return.
        ResetFormatBlock(inst, kCBlock);
        save.cDefOffset = int32_t(CurrentOffset(cursor));
        if (save.stateFlags & kNoCwLine) {
            save.bDefOffset = save.cDefOffset;
            ResetFormatBlock(inst, kBBlock);
        }
    }
    if (save.regionKind == kParserRegion) {
        save.scanMode = kHeaderLines;
        save.regionKind = kNoRegion;
        ReportRegionEnd(inst);
    } else {
        save.scanMode = kParagraphLines;
    }
    EmitParagraphFormat(inst);
    return ChunkEndsAtBreak(inst) ? ScanEnd::kChunkEnd : ScanEnd::kToLines;
}

ScanEnd ScanBody(ReaderCursor& cursor, FilterInstance* inst) {
    const ByteTable& table = kByteTables[FormatVersionKindOf(inst->state.formatVersion)];
    for (;;) {
        uint16_t c = ReportCharacters(cursor, inst, table);
        if (c == kEndOfData) {
            ReportBreak(inst, kBreakDocument);  // an open region stays open
            return ScanEnd::kDocumentEnd;
        }
        switch (table.action[c]) {
            case ByteAction::kChar:
                ReportChar(inst, c);
                break;
            case ByteAction::kDrop:
                break;
            case ByteAction::kTerminator:
                return ParagraphTerminator(cursor, inst);
            case ByteAction::kInTextBreak:
                EmitParagraphFormat(inst);
                if (ChunkEndsAtBreak(inst)) return ScanEnd::kChunkEnd;
                break;
            case ByteAction::kSpecialTab:
                ReportSpecialChar(inst, kSpecialCharTab);
                break;
            case ByteAction::kSpecialTabSkip2:
                ReportSpecialChar(inst, kSpecialCharTab);
                NextByte(cursor);
                NextByte(cursor);
                break;
            case ByteAction::kSoftHyphen:
                ReportSpecialChar(inst, kSpecialCharSoftHyphen);
                break;
            case ByteAction::kHardHyphen:
                ReportSpecialChar(inst, kSpecialCharHardHyphen);
                break;
            case ByteAction::kAttributePair:
                break;  // ReportCharacters applies every pair
            case ByteAction::kInlineGroup: {
                GroupOutcome outcome = HandleInlineGroup(cursor, inst);
                if (outcome == GroupOutcome::kStopScan) return ScanEnd::kToLines;
                if (outcome == GroupOutcome::kDocumentEnd) return ScanEnd::kDocumentEnd;
                break;
            }
            case ByteAction::kEscape: {
                uint8_t e = Operand(cursor);
                if (e == kEscapeRegionMarker) {
                    if (HandleRegionMarker(cursor, inst) == GroupOutcome::kStopScan)
                        return ScanEnd::kToLines;
                } else if (e != kEscapeNothing) {
                    ApplyAttributeEscape(inst, e);
                }
                break;
            }
        }
    }
}

}  // namespace

int16_t ReadChunk(ReaderCursor& cursor, FilterInstance* inst) {
    SaveBlock& save = inst->save;
    // Every chunk starts by telling the host the state in force.
    ReportAttributeState(inst, false);
    EmitParagraphFormat(inst);
    ReportCharHeight(inst, save.charHeight);
    for (;;) {
        if (save.scanMode != kBodyText) {
            // Any other value (a restored block may bring one) reads lines.
            const LinesResult lines = ParseControlLines(cursor, inst);
            if (lines.end == LinesEnd::kDocumentEnd) {
                if (save.regionKind != kNoRegion) ReportRegionEnd(inst);
                ReportBreak(inst, kBreakDocument);
                return kChunkRead;
            }
            if (lines.attributesGiven) {
                TransitionAttributes(inst, lines.attributes);
                save.attrFlags = lines.attributes;
            }
            // A text starts: the host hears the settings of its own group
            // before its first byte, not at its terminator after the reset.
            if (save.scanMode == kBodyText) EmitParagraphFormat(inst);
            continue;
        }
        switch (ScanBody(cursor, inst)) {
            case ScanEnd::kToLines:
                break;
            case ScanEnd::kChunkEnd:
                return kChunkRead;
            case ScanEnd::kDocumentEnd:
                return kTextEnded;
        }
    }
}

}  // namespace manuscript

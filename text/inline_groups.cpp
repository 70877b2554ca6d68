#include "text/inline_groups.h"

#include "definitions/format_version.h"
#include "definitions/lines.h"
#include "interface/output_routines.h"
#include "paragraph/paragraph_format.h"
#include "text/attributes.h"

namespace manuscript {
namespace {

// The two group codes that open an inline region.
constexpr bool IsRegionStartCode(uint16_t code) {
    return code == 1 || code == 6;
}
constexpr uint16_t kBracketCode = 17;  // a character, then "]"
constexpr uint16_t kCountedCode = 23;  // a one-digit field, discarded
constexpr uint16_t kClosingBracket = 0x5D;

GroupOutcome StartInlineRegion(ReaderCursor& cursor, FilterInstance* inst) {
    SaveBlock& save = inst->save;
    ReportRegionStart(inst, int32_t(CurrentOffset(cursor)));
    NextByte(cursor);  // the byte at the region's offset is not interpreted
    // A region of kind 1 that is open gives way: it gets no end report.
    save.regionKind = kInlineRegion;
    save.scanMode = kParagraphLines;
    save.savedAttrFlags = save.attrFlags;
    save.attrFlags = 0;
    ReportAttributeState(inst, true);
    return GroupOutcome::kStopScan;
}

GroupOutcome EndInlineRegion(FilterInstance* inst) {
    SaveBlock& save = inst->save;
    save.regionKind = kNoRegion;
    ReportRegionEnd(inst);
    save.attrFlags = save.savedAttrFlags;  // silently
    EmitParagraphFormat(inst);
    return GroupOutcome::kScanOn;
}

// Codes 17 and 23 read and report what they carry; others do nothing.
void HandleGroupCode(ReaderCursor& cursor, FilterInstance* inst, uint16_t code) {
    if (code == kBracketCode) {
        NextByte(cursor);
        if (ReadDecimalField(cursor, 1) != 0) {
            ReportChar(inst, uint8_t(NextByte(cursor)));
            ReportChar(inst, kClosingBracket);
        }
    } else if (code == kCountedCode) {
        NextByte(cursor);
        ReadDecimalField(cursor, 1);
    }
}

// Skips to the closing pair of the group just opened.
GroupOutcome SkipInlineGroup(ReaderCursor& cursor, FilterInstance* inst) {
    if (SkipGroup(cursor, EndAfterOpener::kOpensGroup)) return GroupOutcome::kScanOn;
    ReportBreak(inst, kBreakDocument);  // document end; an open region is not closed
    return GroupOutcome::kDocumentEnd;
}

}  // namespace

GroupOutcome HandleInlineGroup(ReaderCursor& cursor, FilterInstance* inst) {
    if (!VersionTraitsOf(inst->state.formatVersion).groupCodes)
        return SkipInlineGroup(cursor, inst);
    if (inst->save.regionKind == kInlineRegion) {
        // Inside an inline region a closing pair ends it; any other pair opens
        // a nested group.
        if (NextByte(cursor) == kGroupCloser) return EndInlineRegion(inst);
        return SkipInlineGroup(cursor, inst);
    }
    uint16_t code = ReadDecimalField(cursor, 2);
    if (IsRegionStartCode(code)) return StartInlineRegion(cursor, inst);
    HandleGroupCode(cursor, inst, code);
    return SkipInlineGroup(cursor, inst);
}

GroupOutcome HandleRegionMarker(ReaderCursor& cursor, FilterInstance* inst) {
    if (inst->save.regionKind == kInlineRegion) return EndInlineRegion(inst);
    return StartInlineRegion(cursor, inst);
}

}  // namespace manuscript

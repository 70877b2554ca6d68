#include "text/inline_groups.h"

#include "interface/output_routines.h"
#include "paragraph/paragraph_format.h"
#include "text/attributes.h"

namespace manuscript {
namespace {

constexpr uint16_t kRegionCodeA = 1;
constexpr uint16_t kRegionCodeB = 6;
constexpr uint16_t kBracketCode = 17;  // a character, then "]"
constexpr uint16_t kCountedCode = 23;  // a one-digit field, discarded
constexpr uint16_t kClosingBracket = 0x5D;

GroupOutcome StartInlineRegion(ByteReader* reader, FilterInstance* inst) {
    SaveBlock& save = inst->save;
    ReportRegionStart(inst, int32_t(CurrentOffset(reader)));
    NextByte(reader);  // the byte at the region's offset is not interpreted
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

}  // namespace

void HandleGroupCode(ByteReader* reader, FilterInstance* inst, uint16_t code) {
    if (code == kBracketCode) {
        NextByte(reader);
        if (ReadDecimalField(reader, 1) != 0) {
            ReportChar(inst, uint8_t(NextByte(reader)));
            ReportChar(inst, kClosingBracket);
        }
    } else if (code == kCountedCode) {
        NextByte(reader);
        ReadDecimalField(reader, 1);
    }
}

GroupOutcome SkipInlineGroup(ByteReader* reader, FilterInstance* inst) {
    int16_t depth = 0;
    do {
        uint16_t c = NextByte(reader);
        if (c == kEndOfData) {
            ReportBreak(inst, kBreakDocument);  // document end; an open region is not closed
            return GroupOutcome::kDocumentEnd;
        }
        if (c == kGroupOpener)
            depth = int16_t(NextByte(reader) == kGroupCloser ? depth - 1 : depth + 1);
    } while (depth >= 0);
    return GroupOutcome::kScanOn;
}

GroupOutcome HandleInlineGroup(ByteReader* reader, FilterInstance* inst) {
    if (inst->state.formatVersion != 2) return SkipInlineGroup(reader, inst);
    if (inst->save.regionKind == kInlineRegion) {
        // Inside an inline region a closing pair ends it; any other pair opens
        // a nested group.
        if (NextByte(reader) == kGroupCloser) return EndInlineRegion(inst);
        return SkipInlineGroup(reader, inst);
    }
    uint16_t code = ReadDecimalField(reader, 2);
    if (code == kRegionCodeA || code == kRegionCodeB) return StartInlineRegion(reader, inst);
    HandleGroupCode(reader, inst, code);
    return SkipInlineGroup(reader, inst);
}

GroupOutcome HandleRegionMarker(ByteReader* reader, FilterInstance* inst) {
    if (inst->save.regionKind == kInlineRegion) return EndInlineRegion(inst);
    return StartInlineRegion(reader, inst);
}

}  // namespace manuscript

// Inline groups (0x13 ... 0x13 ")") and inline regions in body text.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

// An inline group opens with 0x13 and closes with the pair 0x13 ")".
inline constexpr uint16_t kGroupOpener = 0x13;
inline constexpr uint16_t kGroupCloser = 0x29;

// What the body scan does after a group or marker.
enum class GroupOutcome {
    kScanOn,       // go on with the next body byte
    kStopScan,     // an inline region opened: its header lines follow
    kDocumentEnd,  // the data ended inside a skipped group (already reported)
};

// The byte 0x13 in body text of any version but 1.
GroupOutcome HandleInlineGroup(ByteReader* reader, FilterInstance* inst);

// The version-1 marker 0xFF 0x82: opens an inline region or closes the open one.
GroupOutcome HandleRegionMarker(ByteReader* reader, FilterInstance* inst);

// Codes 17 and 23 read and report what they carry; others do nothing.
void HandleGroupCode(ByteReader* reader, FilterInstance* inst, uint16_t code);

// Skips to the closing pair of the group just opened; kDocumentEnd when the
// data ends first.
GroupOutcome SkipInlineGroup(ByteReader* reader, FilterInstance* inst);

}  // namespace manuscript

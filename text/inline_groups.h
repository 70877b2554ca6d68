// Inline groups (0x13 ... 0x13 ")") and inline regions in body text.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

// What the body scan does after a group or marker.
enum class GroupOutcome {
    kScanOn,       // go on with the next body byte
    kStopScan,     // an inline region opened: its header lines follow
    kDocumentEnd,  // the data ended inside a skipped group (already reported)
};

// The byte 0x13 in body text of a version with groups.
GroupOutcome HandleInlineGroup(ReaderCursor& cursor, FilterInstance* inst);

// The version-1 marker 0xFF 0x82: opens an inline region or closes the open one.
GroupOutcome HandleRegionMarker(ReaderCursor& cursor, FilterInstance* inst);

}  // namespace manuscript

// What makes a line: CR LF ends one, and an inline group on the way is
// skipped whole. Shared by the control lines, the body's skipped groups and
// the definitions read again on a return.
#pragma once

#include "input/byte_reader.h"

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

}  // namespace manuscript

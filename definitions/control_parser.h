// The control lines of the header part and of each paragraph's definition group.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"
#include "text/inline_groups.h"

namespace manuscript {

inline constexpr uint16_t kCR = 0x0D;
inline constexpr uint16_t kLF = 0x0A;

inline constexpr int16_t kLinesGoOn = 1;
inline constexpr int16_t kDocumentEnded = -1;

// Reads lines until text starts (scanMode 2), after a "*B" line, or at the
// end of the document. Returns kLinesGoOn or kDocumentEnded.
int16_t ParseControlLines(ByteReader* reader, FilterInstance* inst);

// Within a line, an inline group is skipped to its closing pair; the byte
// after the pair is returned. The end of data ends the whole skip. From a
// reader or a cursor.
template <typename Source>
uint16_t SkipGroupInLine(Source&& source) {
    int16_t depth = 0;
    for (;;) {
        uint16_t c = NextByte(source);
        if (c == kEndOfData) return kEndOfData;
        if (c == kGroupOpener) {
            uint16_t next = NextByte(source);
            if (next == kEndOfData) return kEndOfData;
            depth = int16_t(next == kGroupCloser ? depth - 1 : depth + 1);
            if (depth < 0) return NextByte(source);
        }
    }
}

// Skips the rest of a line; current is the last byte read or put back. A line
// ends only at CR LF; inline groups on the way are skipped whole. Inline: it
// ends every control line, most often after two fetches.
template <typename Source>
inline void SkipLineRest(Source&& source, uint16_t current) {
    uint16_t c = current;
    for (;;) {
        if (c == kEndOfData) return;
        if (c == kCR) {
            c = NextByte(source);
            if (c == kLF || c == kEndOfData) return;
        } else if (c == kGroupOpener) {
            c = SkipGroupInLine(source);
        } else {
            c = NextByte(source);
        }
    }
}

}  // namespace manuscript

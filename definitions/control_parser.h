// The control lines of the header part and of each paragraph's definition group.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

inline constexpr int16_t kLinesGoOn = 1;
inline constexpr int16_t kDocumentEnded = -1;

// Reads lines until text starts (scanMode 2), after a "*B" line, or at the
// end of the document. Returns kLinesGoOn or kDocumentEnded.
int16_t ParseControlLines(ByteReader* reader, FilterInstance* inst);

// Skips the rest of a line; current is the last byte read or put back. A line
// ends only at CR LF; inline groups on the way are skipped whole.
void SkipLineRest(ByteReader* reader, uint16_t current);

}  // namespace manuscript

// The chunk loop of VwStreamRead, and the meaning of every body byte.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

inline constexpr int16_t kChunkRead = 0;   // at an accepted break, or the end among lines
inline constexpr int16_t kTextEnded = -1;  // the data ended in text

// One chunk: the state in force, then control lines and text until the host
// accepts a paragraph break or the document ends.
int16_t ReadChunk(ReaderCursor& cursor, FilterInstance* inst);

}  // namespace manuscript

// Returning to a saved position: the pending blocks are rebuilt from the
// definition marks, then the reader is put at resumeOffset.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

inline constexpr int16_t kRereadOk = 0;
inline constexpr int16_t kRereadFailed = -1;

// Re-read the "B" (or "C") lines of the run that starts at the mark.
int16_t RereadBDefinitions(ByteReader* reader, FilterInstance* inst);
int16_t RereadCDefinitions(ByteReader* reader, FilterInstance* inst);

}  // namespace manuscript

// Returning to a saved position: the pending blocks are rebuilt from the
// definition marks, then the reader is put at resumeOffset.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

inline constexpr int16_t kReturned = 0;
inline constexpr int16_t kReturnFailed = -1;  // the data ended while definitions were re-read

// Rebuilds both pending blocks from their marks and moves to resumeOffset.
int16_t ReturnToMark(ReaderCursor& cursor, FilterInstance* inst);

}  // namespace manuscript

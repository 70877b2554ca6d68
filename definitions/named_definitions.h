#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

// Serves a "BG" line: the reader stands on the first byte of the name. Finds
// the entry of that name in the named-definition area, applies its "BF"
// definitions to bBlock and returns to the byte after the name.
void LookupNamedDefinition(ByteReader* reader, FilterInstance* inst);

}  // namespace manuscript

// The named-definition area of the header part ("FN" entries) and its lookup.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

// Passes over the area from the first entry's name on. It ends at an entry
// with an empty name, whose end is recorded in namedDefsEnd. Returns the last
// byte read.
uint16_t PassNamedArea(ReaderCursor& cursor, FilterInstance* inst);

// Serves a "BG" line: the cursor stands on the first byte of the name. Finds
// the entry of that name in the named-definition area, applies its "BF"
// definitions to bBlock and returns to the byte after the name.
void LookupNamedDefinition(ReaderCursor& cursor, FilterInstance* inst);

}  // namespace manuscript

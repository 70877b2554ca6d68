// Resolving the paragraph settings in force and reporting what changed.
#pragma once

#include "interface/filter_instance.h"

namespace manuscript {

// Reports indents, alignment, line spacing and (when marked changed) the tab
// stops, each only if it differs from what the save block says was last told.
void EmitParagraphFormat(FilterInstance* inst);

// The tab stops of the source in force, between kinds 21 and 23.
void EmitTabStops(FilterInstance* inst);

}  // namespace manuscript

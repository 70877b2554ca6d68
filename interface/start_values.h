// The start values of the reading state, and the resets of its parts.
#pragma once

#include "interface/filter_instance.h"

namespace manuscript {

// The start values that VwStreamOpen gives the whole reading state.
// regionTrigger, the registrations and self keep what they hold.
void SetStartValues(FilterInstance* inst);

// The start values of the level tables and their tab lists.
void ResetLevelTables(FilterInstance* inst);

}  // namespace manuscript

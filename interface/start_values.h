#pragma once

#include "interface/filter_instance.h"

namespace manuscript {

// The start values that VwStreamOpen gives the whole reading state.
// regionTrigger, the registrations and self keep what they hold.
void SetStartValues(FilterInstance* inst);

}  // namespace manuscript

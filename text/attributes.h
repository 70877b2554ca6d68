// The nine-bit character attribute word and its reports (ReportProperty kind 8).
#pragma once

#include "interface/filter_instance.h"

namespace manuscript {

// Reports every attribute that is on, in state order; with reportOffs also
// every attribute that is off.
void ReportAttributeState(FilterInstance* inst, bool reportOffs);

// Reports the changes from attrFlags to newWord in transition order; does not
// store newWord.
void TransitionAttributes(FilterInstance* inst, uint16_t newWord);

// The body sequence 0x12 b1 b2: attrFlags becomes exactly the pair's targets.
void ApplyAttributePair(FilterInstance* inst, uint8_t b1, uint8_t b2);

// The version-1 escape 0xFF e (e neither 0x81 nor 0x82): adds attributes, or
// for e = 0 turns every attribute off, reporting each that was on.
void ApplyAttributeEscape(FilterInstance* inst, uint8_t e);

}  // namespace manuscript

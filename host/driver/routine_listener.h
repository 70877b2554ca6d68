// What a host-side consumer of the filter's reports implements: one method
// per output routine that the filter calls, with the routine's own arguments
// (the two user values are checked and removed by the session).
#pragma once

#include <cstdint>

#include "manuscript_filter.h"

namespace driver {

class RoutineListener {
  public:
    virtual ~RoutineListener() = default;
    virtual void Char(uint16_t code) = 0;
    virtual void SpecialChar(uint16_t code) = 0;
    virtual void CharHeight(uint16_t height) = 0;
    virtual void TabStop(const TabStopRecord& tab) = 0;
    // Returns the answer given to the filter (only read after code 1).
    virtual int16_t Break(uint16_t code, uint16_t second) = 0;
    virtual void SectionStart(int32_t a, int32_t b, int32_t c) = 0;
    virtual void LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) = 0;
    virtual void RegionStart(uint32_t kind, int32_t offset, int32_t c) = 0;
    virtual void RegionEnd(uint32_t kind, int32_t b) = 0;
    virtual void Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) = 0;
};

}  // namespace driver

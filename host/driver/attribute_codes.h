// The character attribute codes the filter reports (ReportProperty kind 8),
// as one list for every host-side reader of the reports.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "manuscript_filter.h"

namespace driver {

inline constexpr int32_t kAttributeCodes[] = {
    kAttributeBold,
    kAttributeItalic,
    kAttributeUnderline,
    kAttributeDoubleUnderline,
    kAttributeDottedUnderline,
    kAttributeSubscript,
    kAttributeSuperscript,
    kAttributeStrikeOut,
    kAttributeWordUnderline,
};

constexpr bool IsAttributeCode(int32_t code) {
    return std::find(std::begin(kAttributeCodes), std::end(kAttributeCodes), code) !=
           std::end(kAttributeCodes);
}

}  // namespace driver

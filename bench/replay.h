// The filter's own reports on a document, recorded once with the byte after
// which each was made, for the floor to make again at their places.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/document_generator.h"
#include "manuscript_filter.h"

namespace bench {

// The ten routines the filter calls.
enum class Routine : uint8_t {
    kChar,
    kSpecialChar,
    kCharHeight,
    kTabStop,
    kBreak,
    kSectionStart,
    kLineSpacing,
    kRegionStart,
    kRegionEnd,
    kProperty,
};

// One report: the routine and its own arguments (a tab stop's record as its
// four fields).
struct ReplayCall {
    Routine routine;
    int32_t v[4];
};

// Fetch `silent` bytes; fetch `characters` bytes, each followed by ReportChar
// of the byte itself; then make the next `calls` calls of the list.
struct ReplayStep {
    uint32_t silent;
    uint32_t characters;
    uint32_t calls;
};

struct Replay {
    std::vector<ReplayStep> steps;
    std::vector<ReplayCall> calls;
    uint64_t bytes = 0;    // the bytes the filter fetched, all of them in the steps
    uint64_t reports = 0;  // every call, those of the character runs included
};

// The do-nothing routines that the filter is given, and the two user values,
// where the floor loads them for every call as the filter loads its own from
// the instance.
struct QuietRoutines {
    ReportCharFn reportChar;
    ReportSpecialCharFn reportSpecialChar;
    ReportCharHeightFn reportCharHeight;
    ReportTabStopFn reportTabStop;
    ReportBreakFn reportBreak;
    ReportSectionStartFn reportSectionStart;
    ReportLineSpacingFn reportLineSpacing;
    ReportRegionStartFn reportRegionStart;
    ReportRegionEndFn reportRegionEnd;
    ReportPropertyFn reportProperty;
    uint32_t user1;
    uint32_t user2;
};

}  // namespace bench

// The host's output routines inside FilterInstance, and the ten reports the
// filter makes through them. Every call passes the routine's own arguments,
// then the two values of VwSetUser.
#pragma once

#include <string.h>

#include "interface/filter_instance.h"

namespace manuscript {

// Routine ids in the order of their places; 0 marks the two places that no
// id reaches. Ids 119 and 120 have no place.
inline constexpr int16_t kPlaceOrder[kRoutinePlaceCount] = {
    1,   138, 139, 129, 131, 132, 2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,
    15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  135, 136, 27,  28,  29,  30,  113,
    109, 110, 111, 112, 31,  32,  33,  34,  35,  104, 36,  37,  38,  39,  40,  41,  42,  43,  44,
    45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
    64,  65,  66,  67,  68,  69,  122, 70,  71,  72,  73,  74,  75,  114, 76,  77,  78,  79,  80,
    81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,
    100, 101, 102, 103, 105, 106, 107, 108, 115, 116, 117, 118, 0,   0,   121, 123, 124, 125, 126,
    127, 128, 130, 133, 134, 137, 140, 143, 141, 142, 144, 145};

struct PlaceMap {
    int16_t placeOfId[kOutputRoutineMaxId + 1];
};

constexpr PlaceMap BuildPlaceMap() {
    PlaceMap map{};
    for (int16_t& place : map.placeOfId) place = -1;
    for (int place = 0; place < kRoutinePlaceCount; ++place)
        if (kPlaceOrder[place] != 0) map.placeOfId[kPlaceOrder[place]] = int16_t(place);
    return map;
}

inline constexpr PlaceMap kPlaceMap = BuildPlaceMap();
static_assert(kPlaceMap.placeOfId[119] == -1 && kPlaceMap.placeOfId[120] == -1);
static_assert(kPlaceMap.placeOfId[1] == 0 && kPlaceMap.placeOfId[145] == 144);

// Place of each routine id in OutputRoutineTable, -1 for ids without one.
constexpr int RoutinePlace(int id) {
    return kPlaceMap.placeOfId[id];
}

void ResetOutputRoutines(FilterInstance* inst);
void SetOutputRoutine(FilterInstance* inst, int16_t id, VwRoutine routine);

// The routines the filter calls. VwLocalUp fills their places and VwSetSoRtn
// never stores null, so a null place here means that VwLocalUp has not been
// called on the instance: an entry point that reports returns -1 then, rather
// than call through a null place.
inline constexpr int16_t kCalledRoutineIds[] = {
    kReportChar,         kReportSpecialChar, kReportCharHeight,  kReportTabStop,   kReportBreak,
    kReportSectionStart, kReportLineSpacing, kReportRegionStart, kReportRegionEnd, kReportProperty};

inline bool RoutinePlacesFilled(const FilterInstance* inst) {
    for (int16_t id : kCalledRoutineIds) {
        VwRoutine raw;
        memcpy(&raw, inst->routines.places[RoutinePlace(id)], sizeof raw);
        if (raw == nullptr) return false;
    }
    return true;
}

// Calls the routine of id with its own arguments and the two user values.
// A place that holds SODummy is not called: it would do nothing, and its type
// is not the routine's. A skipped call answers 0.
template <int id, typename Fn, typename... Args>
inline auto CallRoutine(const FilterInstance* inst, Args... args) {
    constexpr int place = RoutinePlace(id);
    static_assert(place >= 0);
    VwRoutine raw;
    memcpy(&raw, inst->routines.places[place], sizeof raw);
    using Result = decltype(Fn()(args..., 0u, 0u));
    if (raw == reinterpret_cast<VwRoutine>(&SODummy)) return Result();
    return reinterpret_cast<Fn>(raw)(args..., inst->userValue1, inst->userValue2);
}

inline void ReportChar(FilterInstance* inst, uint16_t code) {
    CallRoutine<kReportChar, ReportCharFn>(inst, code);
}
inline void ReportSpecialChar(FilterInstance* inst, uint16_t code) {
    CallRoutine<kReportSpecialChar, ReportSpecialCharFn>(inst, code);
}
inline void ReportCharHeight(FilterInstance* inst, uint16_t height) {
    CallRoutine<kReportCharHeight, ReportCharHeightFn>(inst, height);
}
inline void ReportTabStop(FilterInstance* inst, const TabStopRecord* tab) {
    CallRoutine<kReportTabStop, ReportTabStopFn>(inst, tab);
}
// Returns the host's 16-bit answer; only a paragraph break reads it.
inline int16_t ReportBreak(FilterInstance* inst, uint16_t code) {
    return CallRoutine<kReportBreak, ReportBreakFn>(inst, code, uint16_t(0));
}
inline void ReportSectionStart(FilterInstance* inst) {
    CallRoutine<kReportSectionStart, ReportSectionStartFn>(inst, 0, 0, 0);
}
// The first argument is always 3.
inline void ReportLineSpacing(FilterInstance* inst, int32_t spacing) {
    CallRoutine<kReportLineSpacing, ReportLineSpacingFn>(inst, 3, spacing, 0, 0);
}
inline void ReportRegionStart(FilterInstance* inst, int32_t offset) {
    CallRoutine<kReportRegionStart, ReportRegionStartFn>(inst, MSF_REGION_KIND, offset, 0);
}
inline void ReportRegionEnd(FilterInstance* inst) {
    CallRoutine<kReportRegionEnd, ReportRegionEndFn>(inst, MSF_REGION_KIND, -1);
}
inline void ReportProperty(FilterInstance* inst, int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    CallRoutine<kReportProperty, ReportPropertyFn>(inst, kind, v1, v2, v3);
}

}  // namespace manuscript

// The host's output routines inside FilterInstance, and the ten reports the
// filter makes through them. Every call passes the routine's own arguments,
// then the two values of VwSetUser.
#pragma once

#include <string.h>

#include "interface/filter_instance.h"

namespace manuscript {

// Place of each routine id in OutputRoutineTable, -1 for ids without one.
int RoutinePlace(int id);

void ResetOutputRoutines(FilterInstance* inst);
void SetOutputRoutine(FilterInstance* inst, int16_t id, VwRoutine routine);

template <typename Fn>
inline Fn RoutineAt(const FilterInstance* inst, int id) {
    Fn fn;
    memcpy(&fn, inst->routines.places[RoutinePlace(id)], sizeof fn);
    return fn;
}

inline void ReportChar(FilterInstance* inst, uint16_t code) {
    RoutineAt<ReportCharFn>(inst, kReportChar)(code, inst->userValue1, inst->userValue2);
}
inline void ReportSpecialChar(FilterInstance* inst, uint16_t code) {
    RoutineAt<ReportSpecialCharFn>(inst, kReportSpecialChar)(code, inst->userValue1,
                                                             inst->userValue2);
}
inline void ReportCharHeight(FilterInstance* inst, uint16_t height) {
    RoutineAt<ReportCharHeightFn>(inst, kReportCharHeight)(height, inst->userValue1,
                                                           inst->userValue2);
}
inline void ReportTabStop(FilterInstance* inst, const TabStopRecord* tab) {
    RoutineAt<ReportTabStopFn>(inst, kReportTabStop)(tab, inst->userValue1, inst->userValue2);
}
// Returns the host's 16-bit answer; only a paragraph break reads it.
inline int16_t ReportBreak(FilterInstance* inst, uint16_t code) {
    return RoutineAt<ReportBreakFn>(inst, kReportBreak)(code, 0, inst->userValue1,
                                                        inst->userValue2);
}
inline void ReportSectionStart(FilterInstance* inst) {
    RoutineAt<ReportSectionStartFn>(inst, kReportSectionStart)(0, 0, 0, inst->userValue1,
                                                               inst->userValue2);
}
inline void ReportLineSpacing(FilterInstance* inst, int32_t spacing) {
    RoutineAt<ReportLineSpacingFn>(inst, kReportLineSpacing)(3, spacing, 0, 0, inst->userValue1,
                                                             inst->userValue2);
}
inline void ReportRegionStart(FilterInstance* inst, int32_t offset) {
    RoutineAt<ReportRegionStartFn>(inst, kReportRegionStart)(kRegionKind, offset, 0,
                                                             inst->userValue1, inst->userValue2);
}
inline void ReportRegionEnd(FilterInstance* inst) {
    RoutineAt<ReportRegionEndFn>(inst, kReportRegionEnd)(kRegionKind, -1, inst->userValue1,
                                                         inst->userValue2);
}
inline void ReportProperty(FilterInstance* inst, int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    RoutineAt<ReportPropertyFn>(inst, kReportProperty)(kind, v1, v2, v3, inst->userValue1,
                                                       inst->userValue2);
}

}  // namespace manuscript

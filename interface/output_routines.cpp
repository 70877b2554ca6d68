/*
 * Fills the instance's table of host routines: a reset puts SODummy in the places that ids reach,
 * and later calls put the host's own routines over it.
 */
#include "interface/output_routines.h"

namespace manuscript {
namespace {

void StorePlace(FilterInstance* inst, int place, VwRoutine routine) {
    memcpy(inst->routines.places[place], &routine, sizeof routine);
}

}  // namespace

void ResetOutputRoutines(FilterInstance* inst) {
    for (int place = 0; place < kRoutinePlaceCount; ++place)
        if (kPlaceOrder[place] != 0) StorePlace(inst, place, reinterpret_cast<VwRoutine>(&SODummy));
}

void SetOutputRoutine(FilterInstance* inst, int16_t id, VwRoutine routine) {
    if (routine == nullptr) routine = reinterpret_cast<VwRoutine>(&SODummy);
    // The range test must come first, since RoutinePlace indexes its array unchecked; ids 119 and
    // 120 pass it but have place -1.
    if (id < 1 || id > kOutputRoutineMaxId || RoutinePlace(id) < 0) return;
    StorePlace(inst, RoutinePlace(id), routine);
    // The tab-stop routine is whichever of ids 4 and 121 came last.
    if (id == kReportTabStopAlias) StorePlace(inst, RoutinePlace(kReportTabStop), routine);
}

}  // namespace manuscript

#include "interface/output_routines.h"

namespace manuscript {
namespace {

// Routine ids in the order of their places; 0 marks the two places that no
// id reaches. Ids 119 and 120 have no place.
constexpr int16_t kPlaceOrder[kRoutinePlaceCount] = {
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

constexpr PlaceMap kPlaceMap = BuildPlaceMap();
static_assert(kPlaceMap.placeOfId[119] == -1 && kPlaceMap.placeOfId[120] == -1);
static_assert(kPlaceMap.placeOfId[1] == 0 && kPlaceMap.placeOfId[145] == 144);

void StorePlace(FilterInstance* inst, int place, VwRoutine routine) {
    memcpy(inst->routines.places[place], &routine, sizeof routine);
}

}  // namespace

int RoutinePlace(int id) {
    return kPlaceMap.placeOfId[id];
}

void ResetOutputRoutines(FilterInstance* inst) {
    for (int place = 0; place < kRoutinePlaceCount; ++place)
        if (kPlaceOrder[place] != 0) StorePlace(inst, place, reinterpret_cast<VwRoutine>(&SODummy));
}

void SetOutputRoutine(FilterInstance* inst, int16_t id, VwRoutine routine) {
    if (routine == nullptr) routine = reinterpret_cast<VwRoutine>(&SODummy);
    if (id < 1 || id > kOutputRoutineMaxId || RoutinePlace(id) < 0) return;
    StorePlace(inst, RoutinePlace(id), routine);
    // The tab-stop routine is whichever of ids 4 and 121 came last.
    if (id == kReportTabStopAlias) StorePlace(inst, RoutinePlace(kReportTabStop), routine);
}

}  // namespace manuscript

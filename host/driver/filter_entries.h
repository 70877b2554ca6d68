// The filter's entry points as VwGetRtns hands them out, each with the type
// that manuscript_filter.h gives it. Every program that drives the filter
// through its entry table (the host, tests, fuzz targets, benchmarks) types
// the table here.
#pragma once

#include "manuscript_filter.h"

namespace driver {

struct FilterEntries {
    decltype(&VwStreamOpen) streamOpen;
    decltype(&VwStreamSection) streamSection;
    decltype(&VwStreamRead) streamRead;
    decltype(&VwStreamTell) streamTell;
    decltype(&VwStreamSeek) streamSeek;
    decltype(&VwGetInfo) getInfo;
    decltype(&VwGetData) getData;
    decltype(&VwSetData) setData;
    decltype(&VwLocalUp) localUp;
    decltype(&VwLocalDown) localDown;
    decltype(&VwAllocProc) allocProc;
    decltype(&VwFreeProc) freeProc;
    decltype(&VwSetUser) setUser;
    decltype(&VwSetSoRtn) setSoRtn;
    decltype(&VwDoSpecial) doSpecial;  // null when the count was below 19
};

// Types the entries of a table that VwGetRtns filled; null entries stay null.
inline FilterEntries TypedEntries(const VwRoutine* table) {
    auto at = [table]<typename Fn>(Fn& entry, int index) {
        entry = reinterpret_cast<Fn>(table[index]);
    };
    FilterEntries e{};
    at(e.streamOpen, kEntryStreamOpen);
    at(e.streamSection, kEntryStreamSection);
    at(e.streamRead, kEntryStreamRead);
    at(e.streamTell, kEntryStreamTell);
    at(e.streamSeek, kEntryStreamSeek);
    at(e.getInfo, kEntryGetInfo);
    at(e.getData, kEntryGetData);
    at(e.setData, kEntrySetData);
    at(e.localUp, kEntryLocalUp);
    at(e.localDown, kEntryLocalDown);
    at(e.allocProc, kEntryAllocProc);
    at(e.freeProc, kEntryFreeProc);
    at(e.setUser, kEntrySetUser);
    at(e.setSoRtn, kEntrySetSoRtn);
    at(e.doSpecial, kEntryDoSpecial);
    return e;
}

// The entries every session calls are 0 to 13: the first of them that is
// null, or -1.
inline int FirstMissingStreamEntry(const VwRoutine* table) {
    for (int index = kEntryStreamOpen; index <= kEntrySetSoRtn; ++index)
        if (table[index] == nullptr) return index;
    return -1;
}

}  // namespace driver

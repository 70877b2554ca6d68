#include "bench/filter_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {
namespace {

extern "C" {

// The output routines: they do nothing, as a host that throws the reports
// away would. Each has its own address, so the filter calls every one.
bool documentEndedFlag = false;

__attribute__((noinline)) void QuietReportSpecialChar(uint16_t, uint32_t, uint32_t) {}
__attribute__((noinline)) void QuietReportCharHeight(uint16_t, uint32_t, uint32_t) {}
__attribute__((noinline)) void QuietReportTabStop(const TabStopRecord*, uint32_t, uint32_t) {}
__attribute__((noinline)) int16_t QuietBreakGoOn(uint16_t code, uint16_t, uint32_t, uint32_t) {
    if (code == 2) documentEndedFlag = true;
    return 0;
}
__attribute__((noinline)) int16_t QuietBreakStop(uint16_t code, uint16_t, uint32_t, uint32_t) {
    if (code == 2) documentEndedFlag = true;
    return 1;
}
__attribute__((noinline)) void QuietSectionStart(int32_t, int32_t, int32_t, uint32_t, uint32_t) {}
__attribute__((noinline)) void QuietLineSpacing(int32_t, int32_t, int32_t, int32_t, uint32_t,
                                                uint32_t) {}
__attribute__((noinline)) void QuietRegionStart(uint32_t, int32_t, int32_t, uint32_t, uint32_t) {}
__attribute__((noinline)) void QuietRegionEnd(uint32_t, int32_t, uint32_t, uint32_t) {}
__attribute__((noinline)) void QuietProperty(int32_t, int32_t, int32_t, int32_t, uint32_t,
                                             uint32_t) {}

// The same, counting: characters apart from every other call.
ReportCounts counted;

void CountChar(uint16_t, uint32_t, uint32_t) {
    ++counted.characters;
}
void CountSpecialChar(uint16_t, uint32_t, uint32_t) {
    ++counted.characters;
}
void CountCharHeight(uint16_t, uint32_t, uint32_t) {
    ++counted.others;
}
void CountTabStop(const TabStopRecord*, uint32_t, uint32_t) {
    ++counted.others;
}
int16_t CountBreak(uint16_t code, uint16_t, uint32_t, uint32_t) {
    ++counted.others;
    if (code == 2) documentEndedFlag = true;
    return 0;
}
void CountSectionStart(int32_t, int32_t, int32_t, uint32_t, uint32_t) {
    ++counted.others;
}
void CountLineSpacing(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) {
    ++counted.others;
}
void CountRegionStart(uint32_t, int32_t, int32_t, uint32_t, uint32_t) {
    ++counted.others;
}
void CountRegionEnd(uint32_t, int32_t, uint32_t, uint32_t) {
    ++counted.others;
}
void CountProperty(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) {
    ++counted.others;
}

}  // extern "C"

template <typename Fn>
VwRoutine AsRoutine(Fn fn) {
    return reinterpret_cast<VwRoutine>(fn);
}

struct RoutineRow {
    int16_t id;
    VwRoutine routine;
};

}  // namespace

const driver::FilterEntries& LoadedFilter() {
    static const driver::FilterEntries entries = [] {
        // MSF_BENCH_FILTER names another build of the library, to compare two.
        const char* path = std::getenv("MSF_BENCH_FILTER");
        void* handle = dlopen(path != nullptr ? path : MSF_FILTER, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "cannot load the filter: %s\n", dlerror());
            std::exit(1);
        }
        auto getRtns = reinterpret_cast<decltype(&VwGetRtns)>(dlsym(handle, "VwGetRtns"));
        if (getRtns == nullptr) {
            std::fprintf(stderr, "the filter has no VwGetRtns\n");
            std::exit(1);
        }
        VwRoutine table[kEntryTableSize] = {};
        getRtns(table, kEntryTableSize);
        if (driver::FirstMissingStreamEntry(table) >= 0) {
            std::fprintf(stderr, "the filter left one of the entries 0 to 13 null\n");
            std::exit(1);
        }
        return driver::TypedEntries(table);  // the library stays loaded for the life of the process
    }();
    return entries;
}

Reading::Reading(HostIo* io, Breaks breaks, bool countingRoutines) : filter_(LoadedFilter()) {
    instance_ = filter_.allocProc();
    if (instance_ == nullptr) return;
    filter_.localUp(io, &reader_, instance_);
    if (reader_ == nullptr) return;
    const RoutineRow quiet[] = {
        {kReportChar, AsRoutine(QuietReportChar)},
        {kReportSpecialChar, AsRoutine(QuietReportSpecialChar)},
        {kReportCharHeight, AsRoutine(QuietReportCharHeight)},
        {kReportTabStop, AsRoutine(QuietReportTabStop)},
        {kReportBreak, AsRoutine(breaks == Breaks::kGoOn ? QuietBreakGoOn : QuietBreakStop)},
        {kReportSectionStart, AsRoutine(QuietSectionStart)},
        {kReportLineSpacing, AsRoutine(QuietLineSpacing)},
        {kReportRegionStart, AsRoutine(QuietRegionStart)},
        {kReportRegionEnd, AsRoutine(QuietRegionEnd)},
        {kReportProperty, AsRoutine(QuietProperty)},
    };
    const RoutineRow counting[] = {
        {kReportChar, AsRoutine(CountChar)},
        {kReportSpecialChar, AsRoutine(CountSpecialChar)},
        {kReportCharHeight, AsRoutine(CountCharHeight)},
        {kReportTabStop, AsRoutine(CountTabStop)},
        {kReportBreak, AsRoutine(CountBreak)},
        {kReportSectionStart, AsRoutine(CountSectionStart)},
        {kReportLineSpacing, AsRoutine(CountLineSpacing)},
        {kReportRegionStart, AsRoutine(CountRegionStart)},
        {kReportRegionEnd, AsRoutine(CountRegionEnd)},
        {kReportProperty, AsRoutine(CountProperty)},
    };
    for (const RoutineRow& row : countingRoutines ? counting : quiet)
        filter_.setSoRtn(row.id, row.routine, instance_);
    filter_.setUser(driver::kUserValue1, driver::kUserValue2, instance_);
    FilterInfo info{};
    filter_.streamOpen(reader_, nullptr, nullptr, &info, instance_);
    filter_.streamSection(reader_, instance_);
}

Reading::~Reading() {
    if (reader_ != nullptr) {
        HostIo* io = nullptr;
        filter_.localDown(reader_, &io);
    }
    if (instance_ != nullptr) filter_.freeProc(instance_);
}

int16_t Reading::Read() {
    documentEndedFlag = false;
    return filter_.streamRead(reader_, instance_);
}

bool Reading::documentEnded() const {
    return documentEndedFlag;
}

uint64_t Reading::ReadToEnd() {
    uint64_t reads = 0;
    do {
        ++reads;
        if (Read() != 0) break;  // the data ended in text
    } while (!documentEnded());
    return reads;
}

SaveData Reading::Mark() {
    SaveData mark;
    filter_.streamTell(reader_, instance_);
    filter_.getData(mark.data(), instance_);
    return mark;
}

int16_t Reading::Return(const SaveData& mark) {
    filter_.setData(mark.data(), instance_);
    return filter_.streamSeek(reader_, instance_);
}

ReportCounts CountReports(std::span<const uint8_t> document) {
    counted = {};
    MemoryHostIo io(document);
    {
        Reading reading(io.io(), Breaks::kGoOn, true);
        if (reading.ok()) reading.ReadToEnd();
    }
    return counted;
}

extern "C" __attribute__((noinline)) void QuietReportChar(uint16_t, uint32_t, uint32_t) {}

}  // namespace bench

#include "bench/filter_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {
namespace {

constexpr int32_t kBufferSizeOption = 112;
constexpr int32_t kPositioningQuery = 24;

std::atomic<uint32_t> bufferKb{0};

MemoryHostIo* Self(HostIo* io) {
    return reinterpret_cast<MemoryHostIo*>(io);
}

extern "C" {

int32_t MemoryRead(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
    MemoryHostIo* self = Self(io);
    ++self->counts.reads;
    uint64_t left = self->position < self->data.size() ? self->data.size() - self->position : 0;
    uint32_t n = uint32_t(std::min<uint64_t>(capacity, left));
    if (n != 0) std::memcpy(buffer, self->data.data() + self->position, n);
    self->position += n;
    *delivered = n;
    return 0;
}

int32_t MemorySeek(HostIo* io, int32_t, uint32_t offset) {
    MemoryHostIo* self = Self(io);
    ++self->counts.seeks;
    self->position = offset;
    return 0;
}

int32_t MemoryTell(HostIo* io, uint32_t* offset) {
    MemoryHostIo* self = Self(io);
    ++self->counts.tells;
    *offset = uint32_t(self->position);
    return 0;
}

int32_t MemoryGetInfo32(HostIo* io, int32_t, void*) {
    ++Self(io)->counts.infos;
    return 1;
}

int32_t MemoryGetInfo64(HostIo* io, int32_t query, void*) {
    ++Self(io)->counts.infos;
    return query == kPositioningQuery ? 0 : 1;
}

int32_t MemorySeek64(HostIo* io, int32_t, uint64_t offset) {
    MemoryHostIo* self = Self(io);
    ++self->counts.seeks64;
    self->position = offset;
    return 0;
}

int32_t MemoryTell64(HostIo* io, uint64_t* offset) {
    MemoryHostIo* self = Self(io);
    ++self->counts.tells64;
    *offset = self->position;
    return 0;
}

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

MemoryHostIo::MemoryHostIo(std::span<const uint8_t> document, bool offer64) : data(document) {
    row = HostIo{};
    row.read = MemoryRead;
    row.seek = MemorySeek;
    row.tell = MemoryTell;
    row.getInfo = offer64 ? MemoryGetInfo64 : MemoryGetInfo32;
    if (offer64) {
        row.seek64 = MemorySeek64;
        row.tell64 = MemoryTell64;
    }
}

void SetBufferKb(uint32_t kilobytes) {
    bufferKb.store(kilobytes, std::memory_order_relaxed);
}

const host::FilterEntries& LoadedFilter() {
    static const host::FilterEntries entries = [] {
        // MSF_BENCH_FILTER names another build of the library, to compare two.
        const char* path = std::getenv("MSF_BENCH_FILTER");
        void* handle = dlopen(path != nullptr ? path : MSF_FILTER_PATH, RTLD_NOW | RTLD_LOCAL);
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
        if (!host::HasEveryStreamEntry(table)) {
            std::fprintf(stderr, "the filter left one of the entries 0 to 13 null\n");
            std::exit(1);
        }
        return host::TypedEntries(table);  // the library stays loaded for the life of the process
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
    filter_.setUser(kUser1, kUser2, instance_);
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

int32_t MarkOffset(const SaveData& mark) {
    int32_t offset;
    std::memcpy(&offset, mark.data(), sizeof offset);
    return offset;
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

// The host's option store, which the filter looks up in the program that
// loads it (the benchmark exports this symbol).
extern "C" int32_t UTGetGlobalOption(int32_t option, void* result, uint32_t* resultSize) {
    uint32_t kilobytes = bench::bufferKb.load(std::memory_order_relaxed);
    if (option != bench::kBufferSizeOption || kilobytes == 0 || result == nullptr ||
        resultSize == nullptr || *resultSize < sizeof kilobytes)
        return 1;
    std::memcpy(result, &kilobytes, sizeof kilobytes);
    return 0;
}

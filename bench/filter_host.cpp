#include "bench/filter_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace bench {
namespace {

extern "C" {

// The output routines: they do nothing, as a host that throws the reports
// away would. Each has its own address, so the filter calls every one.
bool documentEndedFlag = false;

__attribute__((noinline)) void QuietReportChar(uint16_t, uint32_t, uint32_t) {}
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
// Shares a counter with CountChar, because Document::characterReports also takes both kinds of
// report together.
void CountSpecialChar(uint16_t, uint32_t, uint32_t) {
    ++counted.characters;
}
void CountCharHeight(uint16_t, uint32_t, uint32_t) {
    ++counted.others;
}
void CountTabStop(const TabStopRecord*, uint32_t, uint32_t) {
    ++counted.others;
}
// Must set the flag like the quiet versions, or ReadToEnd would not see the document's end while
// counting.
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

// The same, recording: each call with the bytes delivered so far, into the
// floor's steps as they come (a ReportChar of the byte just fetched, right
// after the one before it, extends the run of characters; any other call is
// made from the list). Or, checking: each call against the replay.
struct Recording {
    const Document* document = nullptr;
    const MemoryHostIo* io = nullptr;
    Replay* replay = nullptr;  // recording into this, when not null
    ReplayStep step = {0, 0, 0};
    uint64_t at = 0;  // the bytes the steps fetch so far
    // Checking: where the walk over the replay stands.
    const Replay* expected = nullptr;
    size_t stepIndex = 0, callIndex = 0;
    ReplayStep left = {0, 0, 0};
    bool same = true;

    void Close() {
        if (step.silent != 0 || step.characters != 0 || step.calls != 0)
            replay->steps.push_back(step);
        step = {0, 0, 0};
    }
    void Add(uint64_t place, const ReplayCall& call) {
        ++replay->reports;
        if (call.routine == Routine::kChar && place == at + 1 && call.v[0] == document->bytes[at]) {
            if (step.calls != 0) Close();
            ++step.characters;
            ++at;
            return;
        }
        if (place > at) {
            if (step.characters != 0 || step.calls != 0) Close();
            step.silent += uint32_t(place - at);
            at = place;
        }
        replay->calls.push_back(call);
        ++step.calls;
    }
    void Finish(uint64_t fetched) {
        Close();
        if (fetched > at) replay->steps.push_back({uint32_t(fetched - at), 0, 0});
        replay->bytes = fetched;
    }

    // The next call of the replay, or false past its end.
    bool Next(ReplayCall* call) {
        for (;;) {
            if (left.silent != 0) {
                at += left.silent;
                left.silent = 0;
            }
            if (left.characters != 0) {
                --left.characters;
                *call = {Routine::kChar, {document->bytes[at++], 0, 0, 0}};
                return true;
            }
            if (left.calls != 0) {
                --left.calls;
                *call = expected->calls[callIndex++];
                return true;
            }
            if (stepIndex == expected->steps.size()) return false;
            left = expected->steps[stepIndex++];
        }
    }
    void Check(const ReplayCall& call) {
        ReplayCall want;
        if (!Next(&want) || want.routine != call.routine) {
            same = false;
            return;
        }
        for (int i = 0; i < 4; ++i) same = same && want.v[i] == call.v[i];
    }
};
Recording recording;

void Record(Routine routine, int32_t v0 = 0, int32_t v1 = 0, int32_t v2 = 0, int32_t v3 = 0) {
    const ReplayCall call = {routine, {v0, v1, v2, v3}};
    if (recording.replay != nullptr)
        recording.Add(recording.io->bytesDelivered, call);
    else
        recording.Check(call);
}
void RecordChar(uint16_t code, uint32_t, uint32_t) {
    Record(Routine::kChar, code);
}
void RecordSpecialChar(uint16_t code, uint32_t, uint32_t) {
    Record(Routine::kSpecialChar, code);
}
void RecordCharHeight(uint16_t height, uint32_t, uint32_t) {
    Record(Routine::kCharHeight, height);
}
void RecordTabStop(const TabStopRecord* tab, uint32_t, uint32_t) {
    Record(Routine::kTabStop, tab->tabType, tab->alignChar, tab->third, tab->position);
}
int16_t RecordBreak(uint16_t code, uint16_t second, uint32_t, uint32_t) {
    Record(Routine::kBreak, code, second);
    if (code == 2) documentEndedFlag = true;
    return 0;
}
void RecordSectionStart(int32_t a, int32_t b, int32_t c, uint32_t, uint32_t) {
    Record(Routine::kSectionStart, a, b, c);
}
void RecordLineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d, uint32_t, uint32_t) {
    Record(Routine::kLineSpacing, a, spacing, c, d);
}
void RecordRegionStart(uint32_t kind, int32_t offset, int32_t c, uint32_t, uint32_t) {
    Record(Routine::kRegionStart, int32_t(kind), offset, c);
}
void RecordRegionEnd(uint32_t kind, int32_t b, uint32_t, uint32_t) {
    Record(Routine::kRegionEnd, int32_t(kind), b);
}
void RecordProperty(int32_t kind, int32_t v1, int32_t v2, int32_t v3, uint32_t, uint32_t) {
    Record(Routine::kProperty, kind, v1, v2, v3);
}

}  // extern "C"

// The cast only stores the pointer under the table's common type. Nothing checks the signature, so
// each routine must match what the filter calls for its id.
template <typename Fn>
VwRoutine AsRoutine(Fn fn) {
    return reinterpret_cast<VwRoutine>(fn);
}

struct RoutineRow {
    int16_t id;
    VwRoutine routine;
};

}  // namespace

namespace {

driver::FilterEntries LoadFilter(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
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
}

}  // namespace

const driver::FilterEntries& LoadedFilter() {
    // MSF_BENCH_FILTER names another build of the library, to compare two.
    static const driver::FilterEntries entries = [] {
        const char* path = std::getenv("MSF_BENCH_FILTER");
        return LoadFilter(path != nullptr ? path : MSF_FILTER);
    }();
    return entries;
}

const driver::FilterEntries* OtherFilter() {
    static const std::optional<driver::FilterEntries> entries =
        []() -> std::optional<driver::FilterEntries> {
        const char* path = std::getenv("MSF_BENCH_FILTER_B");
        if (path == nullptr || *path == 0) return std::nullopt;
        return LoadFilter(path);
    }();
    return entries ? &*entries : nullptr;
}

Reading::Reading(HostIo* io, Breaks breaks, RoutineSet routines,
                 const driver::FilterEntries* filter)
    : filter_(filter != nullptr ? *filter : LoadedFilter()) {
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
    const RoutineRow recording[] = {
        {kReportChar, AsRoutine(RecordChar)},
        {kReportSpecialChar, AsRoutine(RecordSpecialChar)},
        {kReportCharHeight, AsRoutine(RecordCharHeight)},
        {kReportTabStop, AsRoutine(RecordTabStop)},
        {kReportBreak, AsRoutine(RecordBreak)},
        {kReportSectionStart, AsRoutine(RecordSectionStart)},
        {kReportLineSpacing, AsRoutine(RecordLineSpacing)},
        {kReportRegionStart, AsRoutine(RecordRegionStart)},
        {kReportRegionEnd, AsRoutine(RecordRegionEnd)},
        {kReportProperty, AsRoutine(RecordProperty)},
    };
    const RoutineRow* rows = routines == RoutineSet::kCounting    ? counting
                             : routines == RoutineSet::kRecording ? recording
                                                                  : quiet;
    for (size_t i = 0; i < std::size(quiet); ++i)
        filter_.setSoRtn(rows[i].id, rows[i].routine, instance_);
    filter_.setUser(driver::kUserValue1, driver::kUserValue2, instance_);
    FilterInfo info{};
    filter_.streamOpen(reader_, nullptr, nullptr, &info, instance_);
    filter_.streamSection(reader_, instance_);
}

// The reader goes down while its instance still exists. The HostIo handed back belongs to the
// caller of the constructor, so it is not released here.
Reading::~Reading() {
    if (reader_ != nullptr) {
        HostIo* io = nullptr;
        filter_.localDown(reader_, &io);
    }
    if (instance_ != nullptr) filter_.freeProc(instance_);
}

int16_t Reading::Read() {
    // Cleared before each call, so documentEnded speaks of the latest Read alone, also after a
    // Return to an earlier mark.
    documentEndedFlag = false;
    return filter_.streamRead(reader_, instance_);
}

bool Reading::documentEnded() const {
    return documentEndedFlag;
}

// The read that ends the loop is counted too: if the third read reports the document's end, the
// result is 3. It is never less than 1.
uint64_t Reading::ReadToEnd() {
    uint64_t reads = 0;
    do {
        ++reads;
        if (Read() != 0) break;  // the data ended in text
    } while (!documentEnded());
    return reads;
}

// streamTell has to come before getData, which then fills mark with the saved position. The mark
// is a separate value, so a caller can keep several, as the ring in allocation_bench.cpp does.
SaveData Reading::Mark() {
    SaveData mark;
    filter_.streamTell(reader_, instance_);
    filter_.getData(mark.data(), instance_);
    return mark;
}

// The reverse of Mark: the saved data goes into the instance first, and streamSeek then acts on
// it.
int16_t Reading::Return(const SaveData& mark) {
    filter_.setData(mark.data(), instance_);
    return filter_.streamSeek(reader_, instance_);
}

ReportCounts CountReports(std::span<const uint8_t> document) {
    counted = {};
    MemoryHostIo io(document);
    {
        Reading reading(io.io(), Breaks::kGoOn, RoutineSet::kCounting);
        if (reading.ok()) reading.ReadToEnd();
    }
    return counted;
}

namespace {

// One reading with the recording routines; returns the bytes delivered.
uint64_t RecordReading(const Document& document, uint32_t readLimit) {
    MemoryHostIo io(document.bytes);
    io.faults.readLimit = readLimit;
    recording.io = &io;
    {
        Reading reading(io.io(), Breaks::kGoOn, RoutineSet::kRecording);
        if (reading.ok()) reading.Read();
    }
    recording.io = nullptr;
    return io.bytesDelivered;
}

}  // namespace

const Replay& RecordedReplay(const Document& document, bool* ok) {
    static std::map<const Document*, std::pair<Replay, bool>> replays;
    auto it = replays.find(&document);
    if (it == replays.end()) {
        Replay replay;
        recording = {};
        recording.document = &document;
        recording.replay = &replay;
        // One byte a read: the bytes delivered are the bytes fetched.
        recording.Finish(RecordReading(document, 1));
        recording = {};
        recording.document = &document;
        recording.expected = &replay;
        RecordReading(document, UINT32_MAX);
        ReplayCall extra;
        const bool same = recording.same && !recording.Next(&extra);
        recording = {};
        it = replays.emplace(&document, std::make_pair(std::move(replay), same)).first;
    }
    *ok = it->second.second;
    return it->second.first;
}

const QuietRoutines* Quiet() {
    static const QuietRoutines routines = {
        QuietReportChar, QuietReportSpecialChar, QuietReportCharHeight, QuietReportTabStop,
        QuietBreakGoOn,  QuietSectionStart,      QuietLineSpacing,      QuietRegionStart,
        QuietRegionEnd,  QuietProperty,          driver::kUserValue1,     driver::kUserValue2};
    return &routines;
}

}  // namespace bench

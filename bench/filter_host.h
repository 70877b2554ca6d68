// A minimal host for the benchmarks: the filter loaded with dlopen and driven
// through the entry table of VwGetRtns, the host's in-memory HostIo (which
// counts the filter's calls), output routines that do nothing, and the
// reader's buffer size as option 112 from the host's option store.
//
// The routines are registered directly, not through the host's session and
// its listener: a thread-local lookup and a virtual call for every character
// would be measured in place of the filter.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "bench/replay.h"
#include "host/driver/filter_entries.h"
#include "host/driver/global_option.h"
#include "host/driver/memory_host_io.h"
#include "host/driver/routines.h"
#include "host/driver/session.h"
#include "manuscript_filter.h"

namespace bench {

using driver::HostIoCounts;
using driver::MemoryHostIo;
using driver::SaveData;

// What option 112 answers: the buffer size in kB; 0 makes the option fail,
// and the filter takes 2 kB.
inline void SetBufferKb(uint32_t kilobytes) {
    driver::SetBufferKbOption(kilobytes == 0 ? std::nullopt : std::optional<uint32_t>(kilobytes));
}

// The entry table of the filter built beside the benchmarks, loaded once.
const driver::FilterEntries& LoadedFilter();
// A second build to compare with in the same process (MSF_BENCH_FILTER_B),
// or null.
const driver::FilterEntries* OtherFilter();

// How the do-nothing ReportBreak answers a paragraph break: 0 reads the whole
// document in one VwStreamRead, 1 ends a chunk at every break.
enum class Breaks { kGoOn, kStop };

// Which routines a reading registers: the do-nothing ones, or ones that
// count (CountReports) or record (RecordReplay) what the filter reports.
enum class RoutineSet { kQuiet, kCounting, kRecording };

// One document's life: VwAllocProc, VwLocalUp, the ten routines, VwSetUser,
// VwStreamOpen and VwStreamSection on construction; VwLocalDown and
// VwFreeProc on destruction. Allocates nothing itself.
class Reading {
  public:
    Reading(HostIo* io, Breaks breaks, RoutineSet routines = RoutineSet::kQuiet,
            const driver::FilterEntries* filter = nullptr);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    bool ok() const { return instance_ != nullptr && reader_ != nullptr; }
    // One VwStreamRead.
    int16_t Read();
    // Whether ReportBreak code 2 came during the last Read.
    bool documentEnded() const;
    // VwStreamRead until the document ends; the number of reads.
    uint64_t ReadToEnd();
    // VwStreamTell, VwGetData.
    SaveData Mark();
    // VwSetData, VwStreamSeek.
    int16_t Return(const SaveData& mark);

  private:
    const driver::FilterEntries& filter_;
    FilterInstance* instance_ = nullptr;
    ByteReader* reader_ = nullptr;
};

// The first four bytes of a saved block: the position it returns to.
inline int32_t MarkOffset(const SaveData& mark) {
    return driver::Session::MarkOffset(mark);
}

// The do-nothing routines that the filter is given (those of Breaks::kGoOn),
// for the floor to call in the same way.
const QuietRoutines* Quiet();

// Character reports (ReportChar and ReportSpecialChar) and other routine
// calls counted over one reading with routines that count.
struct ReportCounts {
    uint64_t characters = 0;
    uint64_t others = 0;
};
ReportCounts CountReports(std::span<const uint8_t> document);

// The filter's reports on the document read in one VwStreamRead as the
// benchmark reads it, each at the byte after which it was made, from
// VwStreamSection on; recorded once per document. The place of a report is
// found by a reading whose host delivers one byte a read; a second reading at
// the usual buffer size must make the same reports, or ok is false.
const Replay& RecordedReplay(const Document& document, bool* ok);

}  // namespace bench

// A minimal host for the benchmarks: the filter loaded with dlopen and driven
// through the entry table of VwGetRtns, a host I/O object over a document in
// memory that counts the filter's calls, output routines that do nothing, and
// the reader's buffer size as option 112.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "host/filter_entries.h"
#include "manuscript_filter.h"

namespace bench {

struct IoCounts {
    uint64_t reads = 0;
    uint64_t seeks = 0;
    uint64_t tells = 0;
    uint64_t infos = 0;
    uint64_t seeks64 = 0;
    uint64_t tells64 = 0;
};

// Reads a document held in memory: read copies from the position, seek sets
// it, tell stores it. With offer64 the 64-bit routines are there and getInfo
// 24 answers 0; without, they are null and it answers 1.
struct MemoryHostIo {
    MemoryHostIo(std::span<const uint8_t> document, bool offer64 = false);
    HostIo* io() { return &row; }

    HostIo row;  // first: the filter calls the routines with this address
    std::span<const uint8_t> data;
    uint64_t position = 0;
    IoCounts counts;
};

// What option 112 answers: the buffer size in kB; 0 makes the option fail,
// and the filter takes 2 kB.
void SetBufferKb(uint32_t kilobytes);

// The entry table of the filter built beside the benchmarks, loaded once.
const host::FilterEntries& LoadedFilter();

// How the do-nothing ReportBreak answers a paragraph break: 0 reads the whole
// document in one VwStreamRead, 1 ends a chunk at every break.
enum class Breaks { kGoOn, kStop };

using SaveData = std::array<unsigned char, MSF_SAVE_BLOCK_SIZE>;

// One document's life: VwAllocProc, VwLocalUp, the ten routines, VwSetUser,
// VwStreamOpen and VwStreamSection on construction; VwLocalDown and
// VwFreeProc on destruction. Allocates nothing itself.
class Reading {
  public:
    // countingRoutines: routines that count what CountReports returns.
    Reading(HostIo* io, Breaks breaks, bool countingRoutines = false);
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
    const host::FilterEntries& filter_;
    FilterInstance* instance_ = nullptr;
    ByteReader* reader_ = nullptr;
};

// The first four bytes of a saved block: the position it returns to.
int32_t MarkOffset(const SaveData& mark);

// The do-nothing routine that the filter calls for each character, and that
// the floor calls in the same way.
extern "C" void QuietReportChar(uint16_t code, uint32_t user1, uint32_t user2);
inline constexpr uint32_t kUser1 = 0x5EED0001;
inline constexpr uint32_t kUser2 = 0x5EED0002;

// Character reports (ReportChar and ReportSpecialChar) and other routine
// calls counted over one reading with routines that count.
struct ReportCounts {
    uint64_t characters = 0;
    uint64_t others = 0;
};
ReportCounts CountReports(std::span<const uint8_t> document);

}  // namespace bench

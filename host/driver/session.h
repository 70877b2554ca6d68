// One document read through the filter: the instance, the reader over the
// host's I/O object and the registrations, and the two ways of driving it.
// Every entry-point call is made with this session's RoutineTarget current,
// so several sessions may run at once on different threads.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/driver/filter_entries.h"
#include "host/driver/routine_listener.h"
#include "host/driver/routines.h"
#include "manuscript_filter.h"

namespace driver {

// The block that VwGetData writes and VwSetData reads back.
using SaveData = std::array<unsigned char, MSF_SAVE_BLOCK_SIZE>;

// The trace driver's own steps, told after each one.
class DriverObserver {
  public:
    virtual ~DriverObserver() = default;
    // result: VwStreamOpen's.
    virtual void Opened(const FilterInfo& info, int16_t result) = 0;
    virtual void SectionDone(int16_t result) = 0;
    // offset: the resumeOffset at the start of the mark's block.
    virtual void Marked(uint64_t mark, int32_t offset) = 0;
    virtual void ReadDone(int16_t result) = 0;
    virtual void SeekDone(uint64_t mark, int16_t result) = 0;
    virtual void Stopped(uint64_t reads) = 0;
};

struct TracePlan {
    // K -> M: after read K, return to mark M (M <= K), unless K is the last read allowed.
    using Seeks = std::map<uint64_t, uint64_t>;
    Seeks seeks;
    uint64_t maxReads = 100000;
};

struct ReadOutcome {
    uint64_t reads = 0;
    int16_t lastResult = 0;
    bool documentEnded = false;  // ReportBreak code 2 came; else the data ran out or the limit hit
};

inline constexpr uint64_t kReadAllLimit = 100000;

class Session {
  public:
    // VwAllocProc, VwLocalUp over io, VwSetSoRtn for the ten routines and
    // VwSetUser, through the entry table (entries 0 to 13 present). Null,
    // with a one-line reason in error, when the filter gives no instance or
    // no reader. The filter's code, io and listener must outlive the session.
    static std::unique_ptr<Session> Start(const FilterEntries& filter, HostIo* io,
                                          RoutineListener& listener, std::string& error);
    // VwLocalDown, VwFreeProc.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The trace run: open, section, mark 0, then reads with a mark after
    // each, returns to marks as the plan says, until the document end or the
    // read limit. The listener answers every ReportBreak.
    void Trace(DriverObserver& observer, const TracePlan& plan);

    // Open, section, then reads until ReportBreak code 2, a result of -1 or
    // maxReads reads. No marks; every ReportBreak is answered 0, whatever
    // the listener returns.
    ReadOutcome ReadAll(uint64_t maxReads = kReadAllLimit);

    // Single steps, for drivers of their own.
    int16_t Open(FilterInfo& info);  // VwStreamOpen; info is zero-filled first
    int16_t Section();               // VwStreamSection
    int16_t Read();                  // VwStreamRead; clears documentEnded() first
    // Whether ReportBreak code 2 came during the last Read.
    bool documentEnded() const { return target_.documentEnded; }
    SaveData Mark();                                    // VwStreamTell, then VwGetData
    int16_t tellResult() const { return tellResult_; }  // VwStreamTell's, at the last Mark
    int16_t Seek(const SaveData& mark);                 // VwSetData, then VwStreamSeek
    static int32_t MarkOffset(const SaveData& mark);    // the block's resumeOffset

  private:
    Session(const FilterEntries& filter, RoutineListener& listener);

    const FilterEntries filter_;
    RoutineTarget target_;
    FilterInstance* instance_ = nullptr;
    ByteReader* reader_ = nullptr;
    int16_t tellResult_ = 0;
};

}  // namespace driver

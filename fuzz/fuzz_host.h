// The host that every fuzz target plays: the host's own session over the
// entry table from VwGetRtns, its in-memory HostIo scripted by the input,
// and its trace writer with a checker wrapped around it. The session drives
// one document as the trace host does (open, section, a mark after every
// read, returns to marks); the checker stops the process with a message on
// the first promise that the filter breaks:
//
// - every routine call carries the two user values and arguments in the
//   ranges the routine is documented with; tab stops come only inside a
//   21 ... 23 list, and no list is left open at the end of a call;
// - a read ends with ReportBreak 2 (result 0 or -1) or with a ReportBreak 1
//   answered 1 (result 0), nothing is reported after ReportBreak 2, and
//   neither a mark nor a return reports anything or a mark calls the host;
// - work is bounded: no entry-point call makes more host and routine calls
//   than a generous bound on the document's size allows, no run of refills
//   goes on without data, and between two returns there are no more reads
//   than the document has bytes, plus one (each chunk consumes a byte).
//
// Memory faults and leaks are the sanitizers' to find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>

#include "host/driver/forwarding_listener.h"
#include "host/driver/memory_host_io.h"
#include "host/driver/session.h"
#include "host/driver/trace_writer.h"
#include "manuscript_filter.h"

namespace fuzz {

using Bytes = std::span<const uint8_t>;
using driver::SaveData;

// Hands out option bytes from the front of the input; 0 once it is used up.
class ByteTaker {
  public:
    explicit ByteTaker(Bytes bytes) : bytes_(bytes) {}
    uint8_t Take() {
        if (bytes_.empty()) return 0;
        uint8_t b = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return b;
    }
    // Up to n bytes; fewer when the input ends.
    Bytes Take(size_t n) {
        Bytes taken = bytes_.first(n < bytes_.size() ? n : bytes_.size());
        bytes_ = bytes_.subspan(taken.size());
        return taken;
    }
    Bytes Rest() const { return bytes_; }

  private:
    Bytes bytes_;
};

// How the host's I/O object behaves.
enum class IoBehaviour {
    kPlain,    // reads deliver all they can; seeks and tells are true
    kBenign,   // short reads, tells that answer nonsense, the flavour changing
               // between refills: the filter must still see the same bytes
    kHarmful,  // failing reads and seeks, zero reads in the middle, false
               // counts, tells that lie with any value
};

struct HostOptions {
    std::optional<uint32_t> bufferKb;  // option 112; none makes the option call fail
    bool offers64 = false;             // seek64 and tell64 present, getInfo 24 answers 0
    IoBehaviour behaviour = IoBehaviour::kPlain;
    Bytes script;              // kBenign, kHarmful: one byte per host I/O call, cycled
    std::string breaks = "0";  // answers to ReportBreak 1, in turn over the run
};

// Three bytes:
//   0: bits 0-2 the buffer (0: the option fails, n: (n - 1) % 4 + 1 kB),
//      bit 3 64-bit I/O, bits 4-7 the number of break answers less one;
//   1, 2: the break answers, from the lowest bit of byte 1 on.
HostOptions TakeHostOptions(ByteTaker& in);

// After read K, return to mark M.
using Returns = std::map<uint32_t, uint32_t>;

// Seven bytes: the number of returns (bits 0-1 of the first), then three
// pairs k, m: after read k % 32 + 1, return to mark m % (k % 32 + 2).
Returns TakeReturns(ByteTaker& in);

// The promises above, checked call by call: a routine listener that passes
// every call on to the trace writer, and an observer of the driver's steps.
class Checker : public driver::ForwardingListener, public driver::DriverObserver {
  public:
    Checker(driver::TraceWriter& writer, uint64_t documentSize, const HostOptions& options);

    void Char(uint16_t code) override;
    void SpecialChar(uint16_t code) override;
    void CharHeight(uint16_t height) override;
    void TabStop(const TabStopRecord& tab) override;
    int16_t Break(uint16_t code, uint16_t second) override;
    void SectionStart(int32_t a, int32_t b, int32_t c) override;
    void LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) override;
    void RegionStart(uint32_t kind, int32_t offset, int32_t c) override;
    void RegionEnd(uint32_t kind, int32_t b) override;
    void Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) override;

    void Opened(const FilterInfo& info, int16_t result) override;
    void SectionDone(int16_t result) override;
    void Marked(uint64_t mark, int32_t offset) override;
    void ReadDone(int16_t result) override;
    void SeekDone(uint64_t mark, int16_t result) override;
    void Stopped(uint64_t reads) override;

    void Work();                      // one host I/O or routine call
    void Refill(uint32_t delivered);  // a read delivered this many bytes
    // Once a block not made by VwGetData is given back, what it holds may
    // be anything: positions and heights are no longer checked.
    void SetDamaged() { damaged_ = true; }
    // From here on, no more reads between two returns than the document has
    // bytes, plus one (the trace driver's runs).
    void BoundReads() { boundReads_ = true; }
    // The session whose marks are checked; it tells VwStreamTell's result.
    void Watch(const driver::Session& session) { session_ = &session; }

  private:
    enum class Last { kOther, kBreakGoesOn, kBreakStops, kDocumentEnd };

    void Call();       // a routine call begins
    void NextStep();   // the driver's step is done; counts start again
    void EndOfCall();  // checks at the end of an entry-point call
    bool OffsetsTrue() const;
    void TabList(int32_t kind, int32_t v1, int32_t v2, int32_t v3);

    driver::TraceWriter& writer_;
    const driver::Session* session_ = nullptr;
    const uint64_t documentSize_;
    const IoBehaviour behaviour_;
    const uint64_t workLimit_;
    bool damaged_ = false;
    bool boundReads_ = false;
    uint64_t work_ = 0;
    uint64_t reports_ = 0;  // routine calls in this step
    uint32_t emptyRefills_ = 0;
    uint64_t readsSinceReturn_ = 0;
    Last last_ = Last::kOther;
    bool afterMark_ = false;  // the step is a read or a return, after a mark or a return
    bool tabListOpen_ = false;
    int tabsInList_ = 0;
};

// One document read through the filter's entry table, with the session
// started (VwAllocProc, VwLocalUp, the ten routines, VwSetUser).
class Host {
  public:
    Host(Bytes document, const HostOptions& options);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The trace driver's whole run: open, section, mark 0, then reads with a
    // mark after each, returning to marks as planned, until the document end.
    void TraceRun(const Returns& returns);

    // Single steps, told to the checker as the trace driver tells its own.
    void Open();                          // VwStreamOpen, VwStreamSection
    int16_t Read();                       // VwStreamRead
    SaveData Mark();                      // VwStreamTell, VwGetData
    int16_t Seek(const SaveData& block);  // VwSetData, VwStreamSeek
    // Whether the last read reported the document end.
    bool DocumentEnded() const { return session_->documentEnded(); }
    void SetDamaged() { checker_.SetDamaged(); }

    // Every routine call and driver step so far, one trace line each.
    std::string Trace() const { return out_.str(); }

  private:
    void Script(const driver::IoCall& call);  // plays the host I/O call by the options
    uint8_t ScriptByte();

    HostOptions options_;
    std::ostringstream out_;
    driver::TraceWriter writer_;
    Checker checker_;
    driver::MemoryHostIo io_;
    size_t scriptStep_ = 0;
    uint64_t extraClaims_ = 0;  // bytes claimed beyond those delivered
    uint64_t marks_ = 0;
    std::unique_ptr<driver::Session> session_;
};

// The trace driver's run over the document; returns the trace.
std::string TraceRun(Bytes document, const HostOptions& options, const Returns& returns);

// Stops the process when the two traces differ, showing the first difference.
void ExpectSameTrace(const std::string& expected, const std::string& got, const char* what);

// Stops the process with a message.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz

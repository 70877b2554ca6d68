// The host that every fuzz target plays. It takes the entry table from
// VwGetRtns and drives one document through it as the trace host does (open,
// section, a mark after every read, returns to marks), writes every routine
// call and driver step as a trace line, and stops the process with a message
// on the first promise that the filter breaks:
//
// - every routine call carries the two user values and arguments in the
//   ranges the routine is documented with; tab stops come only inside a
//   21 ... 23 list, and no list is left open at the end of a call;
// - a read ends with ReportBreak 2 (result 0 or -1) or with a ReportBreak 1
//   answered 1 (result 0), and nothing is reported after ReportBreak 2;
// - work is bounded: no entry-point call makes more host and routine calls
//   than a generous bound on the document's size allows, no run of refills
//   goes on without data, and between two returns there are no more reads
//   than the document has bytes, plus one (each chunk consumes a byte).
//
// Memory faults and leaks are the sanitizers' to find.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "manuscript_filter.h"

namespace fuzz {

using Bytes = std::span<const uint8_t>;
using SaveData = std::array<uint8_t, MSF_SAVE_BLOCK_SIZE>;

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
    Bytes script;               // kBenign, kHarmful: one byte per host I/O call, cycled
    std::string breaks = "0";   // answers to ReportBreak 1, in turn over the run
    bool damagedBlock = false;  // set once a block not made by VwGetData is given back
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

// One document read through the filter's entry table: VwAllocProc,
// VwLocalUp, the ten routines and VwSetUser on construction.
class Host {
  public:
    Host(Bytes document, const HostOptions& options);
    ~Host();  // VwLocalDown, VwFreeProc
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void Open();                          // VwStreamOpen, VwStreamSection
    int16_t Read();                       // VwStreamRead
    SaveData Mark();                      // VwStreamTell, VwGetData
    int16_t Seek(const SaveData& block);  // VwSetData, VwStreamSeek
    // Whether the last read reported the document end.
    bool DocumentEnded() const { return last_ == Last::kDocumentEnd; }
    void SetDamaged() { options_.damagedBlock = true; }

    // Every routine call and driver step so far, one line each.
    const std::string& Trace() const { return trace_; }
    size_t DocumentSize() const { return io_.document.size(); }
    IoBehaviour Behaviour() const { return options_.behaviour; }

    // What the routines and the I/O object call.
    struct IoState {
        HostIo row;  // first: the I/O routines find the host from its address
        Host* host;
        Bytes document;
        uint64_t position = 0;
        size_t scriptStep = 0;
        uint64_t extraClaims = 0;  // bytes claimed beyond those delivered
    };
    static Host& Current();
    void Call(uint32_t user1, uint32_t user2);  // a routine call begins
    void Line(const char* name, std::initializer_list<int64_t> values);
    void Work();  // one host I/O or routine call
    void Refill(uint32_t delivered);
    uint8_t ScriptByte();
    int16_t Break(uint16_t code, uint16_t second);
    void TabList(int32_t kind, int32_t v1, int32_t v2, int32_t v3);
    void TabStop(const TabStopRecord& tab);
    bool Trusted() const { return !options_.damagedBlock; }
    bool OffsetsTrue() const { return Trusted() && options_.behaviour != IoBehaviour::kHarmful; }

  private:
    void BeginCall();
    void EndCall();

    enum class Last { kOther, kBreakGoesOn, kBreakStops, kDocumentEnd };

    IoState io_;
    HostOptions options_;
    FilterInstance* instance_ = nullptr;
    ByteReader* reader_ = nullptr;
    Host* previous_;
    std::string trace_;
    uint64_t paragraphBreaks_ = 0;
    uint64_t work_ = 0;
    uint64_t workLimit_;
    uint32_t emptyRefills_ = 0;
    Last last_ = Last::kOther;
    bool inRead_ = false;
    bool inSeek_ = false;
    bool tabListOpen_ = false;
    int tabsInList_ = 0;
};

// The trace driver: open, section, mark 0, then reads with a mark after
// each, returning to marks as planned, until the document end. Returns the
// trace.
std::string TraceRun(Bytes document, const HostOptions& options, const Returns& returns);

// Stops the process when the two traces differ, showing the first difference.
void ExpectSameTrace(const std::string& expected, const std::string& got, const char* what);

// Stops the process with a message.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz

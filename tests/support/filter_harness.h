// A filter instance reading a document held in memory, with every output
// routine recording its call as its trace line ("ReportProperty 8 2 1 0"),
// for the unit suites that drive the internal operations directly.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/driver/memory_host_io.h"
#include "host/driver/routines.h"
#include "host/driver/trace_lines.h"
#include "input/byte_reader.h"
#include "interface/filter_instance.h"
#include "interface/output_routines.h"
#include "interface/start_values.h"
#include "manuscript_filter.h"

namespace harness {

using driver::kUserValue1;
using driver::kUserValue2;

// The in-memory host I/O object, offering only the 32-bit routines, over a
// document the harness keeps. It logs the offset of every seek and can be
// told to fail seeks from the n-th one on (counted from 0), as a host whose
// file went away would.
class MemoryHost {
  public:
    explicit MemoryHost(std::string document) : bytes(std::move(document)), io_(bytes) {
        io_.beforeCall = [this](const driver::IoCall& call) {
            if (call.routine != driver::IoRoutine::kSeek) return;
            io_.faults.seekResult = seeks.size() >= failSeeksFrom ? 5 : 0;
            seeks.push_back(uint32_t(call.value));
        };
    }
    MemoryHost(const MemoryHost&) = delete;
    MemoryHost& operator=(const MemoryHost&) = delete;

    HostIo* io() { return io_.io(); }

    const std::string bytes;
    std::vector<uint32_t> seeks;
    size_t failSeeksFrom = SIZE_MAX;

  private:
    driver::MemoryHostIo io_;
};

// The log that the recording routines append to; set by the Harness alive.
inline std::vector<std::string>*& CurrentLog() {
    static std::vector<std::string>* log = nullptr;
    return log;
}

// Each call recorded as its trace line.
inline void Record(std::string line, uint32_t user1, uint32_t user2) {
    const bool userOk = user1 == kUserValue1 && user2 == kUserValue2;
    CurrentLog()->push_back(driver::trace_line::MarkUser(std::move(line), userOk));
}

inline void OnChar(uint16_t code, uint32_t u1, uint32_t u2) {
    Record(driver::trace_line::Char(code), u1, u2);
}
inline void OnSpecialChar(uint16_t code, uint32_t u1, uint32_t u2) {
    Record(driver::trace_line::SpecialChar(code), u1, u2);
}
inline void OnCharHeight(uint16_t height, uint32_t u1, uint32_t u2) {
    Record(driver::trace_line::CharHeight(height), u1, u2);
}
inline void OnTabStop(const TabStopRecord* tab, uint32_t u1, uint32_t u2) {
    Record(driver::trace_line::TabStop(*tab), u1, u2);
}
inline int16_t OnBreak(uint16_t code, uint16_t second, uint32_t u1, uint32_t u2) {
    Record(driver::trace_line::Break(code, second, 0), u1, u2);
    return 0;
}
inline void OnLineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d, uint32_t u1,
                          uint32_t u2) {
    Record(driver::trace_line::LineSpacing(a, spacing, c, d), u1, u2);
}
inline void OnRegionStart(uint32_t kind, int32_t offset, int32_t c, uint32_t u1, uint32_t u2) {
    Record(driver::trace_line::RegionStart(kind, offset, c), u1, u2);
}
inline void OnRegionEnd(uint32_t kind, int32_t b, uint32_t u1, uint32_t u2) {
    Record(driver::trace_line::RegionEnd(kind, b), u1, u2);
}
inline void OnProperty(int32_t kind, int32_t v1, int32_t v2, int32_t v3, uint32_t u1, uint32_t u2) {
    Record(driver::trace_line::Property(kind, v1, v2, v3), u1, u2);
}

template <typename Fn>
VwRoutine AsRoutine(Fn fn) {
    return reinterpret_cast<VwRoutine>(fn);
}

// An opened instance (start values set, recording routines registered) and a
// reader over the document, as VwLocalUp and VwStreamOpen leave them. The
// reader's buffer holds 2048 bytes: no host option store is linked in.
class Harness {
  public:
    explicit Harness(std::string document = {}) : host(std::move(document)) {
        inst = VwAllocProc();
        manuscript::ResetOutputRoutines(inst);
        manuscript::SetOutputRoutine(inst, kReportChar, AsRoutine(&OnChar));
        manuscript::SetOutputRoutine(inst, kReportSpecialChar, AsRoutine(&OnSpecialChar));
        manuscript::SetOutputRoutine(inst, kReportCharHeight, AsRoutine(&OnCharHeight));
        manuscript::SetOutputRoutine(inst, kReportTabStop, AsRoutine(&OnTabStop));
        manuscript::SetOutputRoutine(inst, kReportBreak, AsRoutine(&OnBreak));
        manuscript::SetOutputRoutine(inst, kReportLineSpacing, AsRoutine(&OnLineSpacing));
        manuscript::SetOutputRoutine(inst, kReportRegionStart, AsRoutine(&OnRegionStart));
        manuscript::SetOutputRoutine(inst, kReportRegionEnd, AsRoutine(&OnRegionEnd));
        manuscript::SetOutputRoutine(inst, kReportProperty, AsRoutine(&OnProperty));
        VwSetUser(kUserValue1, kUserValue2, inst);
        manuscript::SetStartValues(inst);
        reader = manuscript::CreateByteReader(host.io());
        CurrentLog() = &log;
    }
    ~Harness() {
        CurrentLog() = nullptr;
        manuscript::DestroyByteReader(reader);
        VwFreeProc(inst);
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    manuscript::SaveBlock& save() { return inst->save; }
    manuscript::ReadingState& state() { return inst->state; }

    // The byte the next fetch delivers; it is fetched.
    uint16_t Next() { return manuscript::NextByte(reader); }
    uint32_t Offset() const { return manuscript::CurrentOffset(reader); }

    MemoryHost host;
    FilterInstance* inst = nullptr;
    ByteReader* reader = nullptr;
    std::vector<std::string> log;
};

}  // namespace harness

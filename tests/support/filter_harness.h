// A filter instance reading a document held in memory, with every output
// routine recording its call as one line ("ReportProperty 8 2 1 0"), for the
// unit suites that drive the internal operations directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "input/byte_reader.h"
#include "interface/filter_instance.h"
#include "interface/output_routines.h"
#include "interface/start_values.h"
#include "manuscript_filter.h"

namespace harness {

// The values given to VwSetUser; a call that passes others says so in its line.
inline constexpr uint32_t kUser1 = 0x5EED0001;
inline constexpr uint32_t kUser2 = 0x5EED0002;

// A host I/O object over bytes in memory that offers only the 32-bit routines.
// It logs the offset of every seek and can be told to fail seeks from the
// n-th one on (counted from 0), as a host whose file went away would.
class MemoryHost {
  public:
    explicit MemoryHost(std::string bytes) : bytes(std::move(bytes)) {
        shim_.io.read = &Read;
        shim_.io.seek = &Seek;
        shim_.io.tell = &Tell;
        shim_.io.getInfo = &GetInfo;
        shim_.owner = this;
    }
    MemoryHost(const MemoryHost&) = delete;
    MemoryHost& operator=(const MemoryHost&) = delete;

    HostIo* io() { return &shim_.io; }

    std::string bytes;
    uint32_t position = 0;
    std::vector<uint32_t> seeks;
    size_t failSeeksFrom = SIZE_MAX;

  private:
    struct Shim {  // standard layout: the HostIo* handed back is the shim
        HostIo io{};
        MemoryHost* owner = nullptr;
    };
    static MemoryHost& Of(HostIo* io) { return *reinterpret_cast<Shim*>(io)->owner; }

    static int32_t Read(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
        MemoryHost& host = Of(io);
        size_t available =
            host.position < host.bytes.size() ? host.bytes.size() - host.position : 0;
        uint32_t count = uint32_t(available < capacity ? available : capacity);
        std::memcpy(buffer, host.bytes.data() + host.position, count);
        host.position += count;
        *delivered = count;
        return 0;
    }
    static int32_t Seek(HostIo* io, int32_t, uint32_t offset) {
        MemoryHost& host = Of(io);
        bool fails = host.seeks.size() >= host.failSeeksFrom;
        host.seeks.push_back(offset);
        if (fails) return 5;
        host.position = offset;
        return 0;
    }
    static int32_t Tell(HostIo* io, uint32_t* offset) {
        *offset = Of(io).position;
        return 0;
    }
    static int32_t GetInfo(HostIo*, int32_t, void*) { return 1; }  // no 64-bit positioning

    Shim shim_;
};

// The log that the recording routines append to; set by the Harness alive.
inline std::vector<std::string>*& CurrentLog() {
    static std::vector<std::string>* log = nullptr;
    return log;
}

template <typename... Values>
void Record(const char* name, uint32_t user1, uint32_t user2, Values... values) {
    std::string line = name;
    ((line += " " + std::to_string(values)), ...);
    if (user1 != kUser1 || user2 != kUser2)
        line += " (user values " + std::to_string(user1) + " " + std::to_string(user2) + ")";
    CurrentLog()->push_back(std::move(line));
}

inline void OnChar(uint16_t code, uint32_t u1, uint32_t u2) {
    Record("ReportChar", u1, u2, code);
}
inline void OnSpecialChar(uint16_t code, uint32_t u1, uint32_t u2) {
    Record("ReportSpecialChar", u1, u2, code);
}
inline void OnCharHeight(uint16_t height, uint32_t u1, uint32_t u2) {
    Record("ReportCharHeight", u1, u2, height);
}
inline void OnTabStop(const TabStopRecord* tab, uint32_t u1, uint32_t u2) {
    Record("ReportTabStop", u1, u2, tab->tabType, tab->alignChar, tab->third, tab->position);
}
inline int16_t OnBreak(uint16_t code, uint16_t second, uint32_t u1, uint32_t u2) {
    Record("ReportBreak", u1, u2, code, second);
    return 0;
}
inline void OnLineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d, uint32_t u1,
                          uint32_t u2) {
    Record("ReportLineSpacing", u1, u2, a, spacing, c, d);
}
inline void OnRegionStart(uint32_t kind, int32_t offset, int32_t c, uint32_t u1, uint32_t u2) {
    Record("ReportRegionStart", u1, u2, kind, offset, c);
}
inline void OnRegionEnd(uint32_t kind, int32_t b, uint32_t u1, uint32_t u2) {
    Record("ReportRegionEnd", u1, u2, kind, b);
}
inline void OnProperty(int32_t kind, int32_t v1, int32_t v2, int32_t v3, uint32_t u1, uint32_t u2) {
    Record("ReportProperty", u1, u2, kind, v1, v2, v3);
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
        VwSetUser(kUser1, kUser2, inst);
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

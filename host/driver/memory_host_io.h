// The host I/O object over a document held in memory, for every program that
// drives the filter without a file: the tests, the fuzz targets and the
// benchmarks. Its answers are a plain file's unless a fault is set: short
// reads, failing reads and seeks, false counts, lying tells, a fuse. Faults
// are set before a reading, or call by call from the hook, which sees each
// call before it is answered.
//
// Header only, so that a test program built from the filter's own objects
// can use it without the host's libraries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "host/driver/io_counts.h"
#include "manuscript_filter.h"

namespace driver {

enum class IoRoutine { kRead, kSeek, kTell, kGetInfo, kSeek64, kTell64 };

// One call as the hook sees it.
struct IoCall {
    IoRoutine routine;
    uint64_t value = 0;         // read: the capacity; seek, seek64: the offset
    int32_t origin = 0;         // seek, seek64: the origin; getInfo: the query
    const void* out = nullptr;  // getInfo: the output area
};

struct IoFaults {
    uint32_t readLimit = UINT32_MAX;    // bytes a read delivers at most, as from a pipe
    int32_t readResult = 0;             // not 0: reads fail and deliver nothing
    std::optional<uint32_t> claimed;    // the count a read reports, whatever it delivered
    int32_t seekResult = 0;             // not 0: 32-bit seeks fail without moving
    int32_t seek64Result = 0;           // the same for seek64
    bool seekAnswersOffset = false;     // 32-bit seeks move and answer the offset, as lseek does
    std::optional<uint64_t> told;       // what tells answer, wherever the position is
    std::optional<int32_t> infoAnswer;  // else 0 with the 64-bit routines there, 1 without
    uint64_t fuse = UINT64_MAX;         // calls after which reads and seeks fail
};

class MemoryHostIo {
  public:
    // The bytes are not copied: they must outlive the object.
    explicit MemoryHostIo(std::string_view bytes, IoFlavour flavour = IoFlavour::k32)
        : document(bytes) {
        shim_.row.read = &Read;
        shim_.row.seek = &Seek;
        shim_.row.tell = &Tell;
        shim_.row.getInfo = &GetInfo;
        if (flavour == IoFlavour::k64) {
            shim_.row.seek64 = &Seek64;
            shim_.row.tell64 = &Tell64;
        }
        shim_.owner = this;
    }
    MemoryHostIo(std::span<const uint8_t> bytes, IoFlavour flavour = IoFlavour::k32)
        : MemoryHostIo(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       flavour) {}
    MemoryHostIo(const MemoryHostIo&) = delete;
    MemoryHostIo& operator=(const MemoryHostIo&) = delete;

    // What the filter is given; the routine row can be edited through it.
    HostIo* io() { return &shim_.row; }
    // Whether more calls came than the fuse allows.
    bool Blown() const { return counts.Total() > faults.fuse; }

    std::string_view document;
    uint64_t origin = 0;    // the file offset of document[0]; nothing lies before it
    uint64_t position = 0;  // where the next read starts; may lie past the end
    HostIoCounts counts;
    uint64_t bytesDelivered = 0;  // by all reads together
    IoFaults faults;
    // Called with every call, once it is counted and before it is answered.
    std::function<void(const IoCall&)> beforeCall;

  private:
    struct Shim {  // standard layout: the HostIo* the filter passes back is the shim
        HostIo row{};
        MemoryHostIo* owner = nullptr;
    };
    static MemoryHostIo& Of(HostIo* io) { return *reinterpret_cast<Shim*>(io)->owner; }
    void Hook(const IoCall& call) {
        if (beforeCall) beforeCall(call);
    }

    static int32_t Read(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
        MemoryHostIo& m = Of(io);
        ++m.counts.reads;
        m.Hook({IoRoutine::kRead, capacity});
        if (m.Blown()) {
            *delivered = 0;
            return 1;
        }
        if (m.faults.readResult != 0) {
            *delivered = m.faults.claimed.value_or(0);
            return m.faults.readResult;
        }
        const uint64_t size = m.document.size();
        const uint64_t at = m.position - m.origin;
        const uint64_t available = m.position >= m.origin && at < size ? size - at : 0;
        const uint32_t count =
            uint32_t(std::min<uint64_t>(available, std::min(capacity, m.faults.readLimit)));
        if (count > 0) std::memcpy(buffer, m.document.data() + at, count);
        m.position += count;
        m.bytesDelivered += count;
        *delivered = m.faults.claimed.value_or(count);
        return 0;
    }
    static int32_t Seek(HostIo* io, int32_t origin, uint32_t offset) {
        MemoryHostIo& m = Of(io);
        ++m.counts.seeks;
        m.Hook({IoRoutine::kSeek, offset, origin});
        if (m.Blown() || origin != 0) return 1;
        if (m.faults.seekResult != 0) return m.faults.seekResult;
        m.position = offset;
        return m.faults.seekAnswersOffset ? int32_t(offset) : 0;
    }
    static int32_t Seek64(HostIo* io, int32_t origin, uint64_t offset) {
        MemoryHostIo& m = Of(io);
        ++m.counts.seeks64;
        m.Hook({IoRoutine::kSeek64, offset, origin});
        if (m.Blown() || origin != 0) return 1;
        if (m.faults.seek64Result != 0) return m.faults.seek64Result;
        m.position = offset;
        return 0;
    }
    static int32_t Tell(HostIo* io, uint32_t* offset) {
        MemoryHostIo& m = Of(io);
        ++m.counts.tells;
        m.Hook({IoRoutine::kTell});
        *offset = uint32_t(m.faults.told.value_or(m.position));
        return 0;
    }
    static int32_t Tell64(HostIo* io, uint64_t* offset) {
        MemoryHostIo& m = Of(io);
        ++m.counts.tells64;
        m.Hook({IoRoutine::kTell64});
        *offset = m.faults.told.value_or(m.position);
        return 0;
    }
    static int32_t GetInfo(HostIo* io, int32_t query, void* out) {
        MemoryHostIo& m = Of(io);
        ++m.counts.infos;
        m.Hook({IoRoutine::kGetInfo, 0, query, out});
        if (m.faults.infoAnswer) return *m.faults.infoAnswer;
        return query == kPositioningQuery && m.shim_.row.seek64 != nullptr ? 0 : 1;
    }

    Shim shim_;
};

}  // namespace driver

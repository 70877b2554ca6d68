// A host I/O object over a document in memory that counts what the filter
// asks of it. Its seeks can misbehave the way real hosts do, and it has a
// fuse: after a given number of calls every call fails, so that a reading
// that would not end by itself still ends, at the end of the data, and the
// test can say so instead of hanging.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "manuscript_filter.h"

namespace reliability {

enum class SeekAnswer {
    kTrue,            // 0, and the position moves
    kLikeLseek,       // the position moves, and the new offset is answered (non-zero)
    kOnly64BitWorks,  // the 32-bit seek fails without moving; seek64 works
};

class MemoryIo {
  public:
    explicit MemoryIo(std::string bytes, bool offers64 = false) : document(std::move(bytes)) {
        shim_.io.read = &Read;
        shim_.io.seek = &Seek;
        shim_.io.tell = &Tell;
        shim_.io.getInfo = &GetInfo;
        if (offers64) {
            shim_.io.seek64 = &Seek64;
            shim_.io.tell64 = &Tell64;
        }
        shim_.owner = this;
    }
    MemoryIo(const MemoryIo&) = delete;
    MemoryIo& operator=(const MemoryIo&) = delete;

    HostIo* io() { return &shim_.io; }
    bool Blown() const { return calls > fuse; }

    std::string document;
    uint64_t position = 0;
    SeekAnswer seeks = SeekAnswer::kTrue;
    uint64_t fuse = UINT64_MAX;       // calls after which every call fails
    uint32_t readLimit = UINT32_MAX;  // bytes a read delivers at most, as from a pipe

    uint64_t calls = 0;           // every host I/O call
    uint64_t bytesDelivered = 0;  // by all reads together

  private:
    struct Shim {  // standard layout: the HostIo* the filter passes back is the shim
        HostIo io{};
        MemoryIo* owner = nullptr;
    };
    static MemoryIo& Of(HostIo* io) { return *reinterpret_cast<Shim*>(io)->owner; }
    // Counts the call; false once the fuse has blown.
    static bool Count(MemoryIo& m) { return ++m.calls <= m.fuse; }

    static int32_t Read(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
        MemoryIo& m = Of(io);
        *delivered = 0;
        if (!Count(m)) return 1;
        uint64_t size = m.document.size();
        uint64_t count = std::min<uint64_t>(m.position < size ? size - m.position : 0,
                                            std::min(capacity, m.readLimit));
        std::memcpy(buffer, m.document.data() + std::min(m.position, size), count);
        m.position += count;
        m.bytesDelivered += count;
        *delivered = uint32_t(count);
        return 0;
    }
    static int32_t Seek(HostIo* io, int32_t, uint32_t offset) {
        MemoryIo& m = Of(io);
        if (!Count(m) || m.seeks == SeekAnswer::kOnly64BitWorks) return 1;
        m.position = offset;
        return m.seeks == SeekAnswer::kLikeLseek ? int32_t(offset) : 0;
    }
    static int32_t Seek64(HostIo* io, int32_t, uint64_t offset) {
        MemoryIo& m = Of(io);
        if (!Count(m)) return 1;
        m.position = offset;
        return 0;
    }
    static int32_t Tell(HostIo* io, uint32_t* offset) {
        MemoryIo& m = Of(io);
        Count(m);
        *offset = uint32_t(m.position);
        return 0;
    }
    static int32_t Tell64(HostIo* io, uint64_t* offset) {
        MemoryIo& m = Of(io);
        Count(m);
        *offset = m.position;
        return 0;
    }
    static int32_t GetInfo(HostIo* io, int32_t, void*) {
        MemoryIo& m = Of(io);
        Count(m);
        return m.shim_.io.seek64 != nullptr ? 0 : 1;
    }

    Shim shim_;
};

}  // namespace reliability

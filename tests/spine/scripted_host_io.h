// A host I/O object over a document in memory. It records every call the
// reader makes, in order, and can be told to fail or to misreport.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "manuscript_filter.h"

namespace spine {

class ScriptedHost {
  public:
    explicit ScriptedHost(std::string document) : document(std::move(document)) {
        shim_.io.read = &Read;
        shim_.io.seek = &Seek;
        shim_.io.tell = &Tell;
        shim_.io.getInfo = &GetInfo;
        shim_.io.seek64 = &Seek64;
        shim_.io.tell64 = &Tell64;
        shim_.owner = this;
    }
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    HostIo* io() { return &shim_.io; }
    void RemoveSeek64() { shim_.io.seek64 = nullptr; }
    void RemoveTell64() { shim_.io.tell64 = nullptr; }

    std::string document;
    uint64_t origin = 0;    // the file offset of document[0]; nothing lies before it
    uint64_t position = 0;  // where the next read starts
    // Calls as "getInfo 24", "tell", "tell64", "seek 0 1024", "seek64 0 1024",
    // "read 1024" (the capacity asked for).
    std::vector<std::string> calls;

    int32_t getInfoResult = 0;
    int32_t seekResult = 0;  // for seek and seek64; a failed seek does not move
    int32_t readResult = 0;  // a failed read delivers nothing
    // The count a read reports, whatever it delivered.
    std::optional<uint32_t> claimedCount;

  private:
    // Standard layout, so that the HostIo* the reader passes back is the shim.
    struct Shim {
        HostIo io{};
        ScriptedHost* owner = nullptr;
    };
    static ScriptedHost& Of(HostIo* io) { return *reinterpret_cast<Shim*>(io)->owner; }

    static int32_t Read(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
        ScriptedHost& host = Of(io);
        host.calls.push_back("read " + std::to_string(capacity));
        if (host.readResult != 0) {
            *delivered = host.claimedCount.value_or(0);
            return host.readResult;
        }
        const uint64_t at = host.position - host.origin;
        uint64_t available = host.position >= host.origin && at < host.document.size()
                                 ? host.document.size() - at
                                 : 0;
        uint32_t count = uint32_t(available < capacity ? available : capacity);
        if (count > 0) std::memcpy(buffer, host.document.data() + at, count);
        host.position += count;
        *delivered = host.claimedCount.value_or(count);
        return 0;
    }
    static int32_t Seek(HostIo* io, int32_t origin, uint32_t offset) {
        ScriptedHost& host = Of(io);
        host.calls.push_back("seek " + std::to_string(origin) + " " + std::to_string(offset));
        if (host.seekResult == 0) host.position = offset;
        return host.seekResult;
    }
    static int32_t Seek64(HostIo* io, int32_t origin, uint64_t offset) {
        ScriptedHost& host = Of(io);
        host.calls.push_back("seek64 " + std::to_string(origin) + " " + std::to_string(offset));
        if (host.seekResult == 0) host.position = offset;
        return host.seekResult;
    }
    static int32_t Tell(HostIo* io, uint32_t* offset) {
        ScriptedHost& host = Of(io);
        host.calls.push_back("tell");
        *offset = uint32_t(host.position);
        return 0;
    }
    static int32_t Tell64(HostIo* io, uint64_t* offset) {
        ScriptedHost& host = Of(io);
        host.calls.push_back("tell64");
        *offset = host.position;
        return 0;
    }
    static int32_t GetInfo(HostIo* io, int32_t query, void* out) {
        ScriptedHost& host = Of(io);
        host.calls.push_back("getInfo " + std::to_string(query) + (out ? " with output" : ""));
        return host.getInfoResult;
    }

    Shim shim_;
};

}  // namespace spine

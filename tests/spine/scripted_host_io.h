// The host's in-memory HostIo, with every call the reader makes written down
// in order, and its answers set by name: the calls are what these tests
// check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/driver/memory_host_io.h"

namespace spine {

class ScriptedHost {
  public:
    explicit ScriptedHost(std::string bytes)
        : document(std::move(bytes)), io_(document, driver::IoFlavour::k64) {
        io_.beforeCall = [this](const driver::IoCall& call) {
            Note(call);
            // The answers as the test has set them by now.
            io_.faults.infoAnswer = getInfoResult;
            io_.faults.seekResult = io_.faults.seek64Result = seekResult;
            io_.faults.readResult = readResult;
            io_.faults.claimed = claimedCount;
        };
    }
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    HostIo* io() { return io_.io(); }
    void RemoveSeek64() { io()->seek64 = nullptr; }
    void RemoveTell64() { io()->tell64 = nullptr; }

    const std::string document;

  private:
    driver::MemoryHostIo io_;

  public:
    uint64_t& origin = io_.origin;      // the file offset of document[0]; nothing lies before it
    uint64_t& position = io_.position;  // where the next read starts
    // Calls as "getInfo 24", "tell", "tell64", "seek 0 1024", "seek64 0 1024",
    // "read 1024" (the capacity asked for).
    std::vector<std::string> calls;

    int32_t getInfoResult = 0;
    int32_t seekResult = 0;  // for seek and seek64; a failed seek does not move
    int32_t readResult = 0;  // a failed read delivers nothing
    // The count a read reports, whatever it delivered.
    std::optional<uint32_t> claimedCount;

  private:
    void Note(const driver::IoCall& call) {
        switch (call.routine) {
            case driver::IoRoutine::kRead:
                return calls.push_back("read " + std::to_string(call.value));
            case driver::IoRoutine::kSeek:
                return calls.push_back("seek " + std::to_string(call.origin) + " " +
                                       std::to_string(call.value));
            case driver::IoRoutine::kSeek64:
                return calls.push_back("seek64 " + std::to_string(call.origin) + " " +
                                       std::to_string(call.value));
            case driver::IoRoutine::kTell:
                return calls.push_back("tell");
            case driver::IoRoutine::kTell64:
                return calls.push_back("tell64");
            case driver::IoRoutine::kGetInfo:
                return calls.push_back("getInfo " + std::to_string(call.origin) +
                                       (call.out ? " with output" : ""));
        }
    }
};

}  // namespace spine

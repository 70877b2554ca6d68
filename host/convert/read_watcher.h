// Something that watches the filter read one document (the program's
// progress line, its closed-pipe check, the browser page's progress bar):
// the host I/O object the filter is given passes every call on to the real
// one and tells the watcher where the host's position is after each read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "manuscript_filter.h"

namespace convert {

class ReadWatcher {
  public:
    ReadWatcher() = default;
    virtual ~ReadWatcher() = default;
    ReadWatcher(const ReadWatcher&) = delete;
    ReadWatcher& operator=(const ReadWatcher&) = delete;

    // The host I/O object to give the filter: inner's routines, each call
    // passed on. Offers 64-bit positioning when inner does.
    virtual HostIo* Watch(HostIo* inner);

  protected:
    // After a read that succeeded: the host's position, the furthest offset
    // it was asked to read up to so far when the filter has not gone back.
    virtual void Read(uint64_t position) = 0;

  private:
    struct Shim {
        HostIo row;  // first: the filter passes its address back
        ReadWatcher* owner;
        HostIo* inner;
    };
    static Shim& Of(HostIo* io);
    static int32_t ReadRoutine(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered);
    static int32_t SeekRoutine(HostIo* io, int32_t origin, uint32_t offset);
    static int32_t TellRoutine(HostIo* io, uint32_t* offset);
    static int32_t GetInfoRoutine(HostIo* io, int32_t query, void* out);
    static int32_t Seek64Routine(HostIo* io, int32_t origin, uint64_t offset);
    static int32_t Tell64Routine(HostIo* io, uint64_t* offset);
    // After a seek: the host's position, when it moved; the seek's result.
    int32_t Moved(int32_t seekResult, int32_t origin, uint64_t offset);

    Shim shim_{};
    uint64_t position_ = 0;
};

// Makes the watcher of one document once its name and size are known.
using ReadWatcherFactory =
    std::function<std::unique_ptr<ReadWatcher>(const std::string& name, uint64_t size)>;

}  // namespace convert

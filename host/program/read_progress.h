// How much of one long document the filter has read, shown on a terminal:
// the furthest offset the host was asked to read up to, as a percentage of
// the file, at most a few times a second, and cleared at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "host/convert/filter_reader.h"
#include "manuscript_filter.h"

namespace program {

class ReadProgress final : public convert::ReadWatcher {
  public:
    using Clock = std::chrono::steady_clock;
    // Nothing is shown for a document read within the first interval.
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(250);

    // err is the terminal; name is the document's as in messages.
    ReadProgress(std::ostream& err, std::string name, uint64_t size,
                 std::function<Clock::time_point()> now = Clock::now);
    // Clears the line if one was shown.
    ~ReadProgress();
    ReadProgress(const ReadProgress&) = delete;
    ReadProgress& operator=(const ReadProgress&) = delete;

    // The host I/O object to give the filter: inner's routines, each call
    // passed on, the reads watched. Offers 64-bit positioning when inner does.
    HostIo* Watch(HostIo* inner) override;

  private:
    struct Shim {
        HostIo row;  // first: the filter passes its address back
        ReadProgress* owner;
        HostIo* inner;
    };
    static ReadProgress& Of(HostIo* io);
    static int32_t Read(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered);
    static int32_t Seek(HostIo* io, int32_t origin, uint32_t offset);
    static int32_t Tell(HostIo* io, uint32_t* offset);
    static int32_t GetInfo(HostIo* io, int32_t query, void* out);
    static int32_t Seek64(HostIo* io, int32_t origin, uint64_t offset);
    static int32_t Tell64(HostIo* io, uint64_t* offset);
    // After a seek: the host's position, when it moved; returns the seek's result.
    int32_t Moved(int32_t seekResult, int32_t origin, uint64_t offset);
    void Reached(uint64_t offset);

    std::ostream& err_;
    const std::string name_;
    const uint64_t size_;
    const std::function<Clock::time_point()> now_;
    const Clock::time_point start_;
    Clock::time_point shownAt_;
    bool shown_ = false;
    int percent_ = -1;
    uint64_t position_ = 0;  // the host's, as the routines moved it
    uint64_t furthest_ = 0;
    Shim shim_{};
};

}  // namespace program

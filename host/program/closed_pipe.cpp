#include "host/program/closed_pipe.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <type_traits>

#include "host/program/interruption.h"

namespace program {

bool StandardOutputIsPipe() {
    static const bool pipe = [] {
        struct stat st;
        return fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
    }();
    return pipe;
}

bool StandardOutputClosed() {
    if (!StandardOutputIsPipe()) return false;
    // The write end of a pipe whose read end is closed polls as an error.
    struct pollfd out = {STDOUT_FILENO, 0, 0};
    return poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

void StopIfStandardOutputClosed() {
    if (StandardOutputClosed()) EndBySignal(SIGPIPE);
}

ClosedPipeWatch::ClosedPipeWatch(std::unique_ptr<convert::ReadWatcher> next)
    : next_(std::move(next)), lookedAt_(std::chrono::steady_clock::now()) {}

HostIo* ClosedPipeWatch::Watch(HostIo* inner) {
    static_assert(std::is_standard_layout_v<Shim> && offsetof(Shim, row) == 0);
    shim_.owner = this;
    shim_.inner = inner;
    shim_.row.read = Read;
    shim_.row.seek = Seek;
    shim_.row.tell = Tell;
    shim_.row.getInfo = GetInfo;
    shim_.row.seek64 = inner->seek64 != nullptr ? Seek64 : nullptr;
    shim_.row.tell64 = inner->tell64 != nullptr ? Tell64 : nullptr;
    return next_ ? next_->Watch(&shim_.row) : &shim_.row;
}

ClosedPipeWatch::Shim& ClosedPipeWatch::Of(HostIo* io) {
    return *reinterpret_cast<Shim*>(io);
}

int32_t ClosedPipeWatch::Read(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
    Shim& shim = Of(io);
    const auto now = std::chrono::steady_clock::now();
    if (now - shim.owner->lookedAt_ >= kInterval) {
        shim.owner->lookedAt_ = now;
        StopIfStandardOutputClosed();
    }
    return shim.inner->read(shim.inner, buffer, capacity, delivered);
}

int32_t ClosedPipeWatch::Seek(HostIo* io, int32_t origin, uint32_t offset) {
    HostIo* inner = Of(io).inner;
    return inner->seek(inner, origin, offset);
}

int32_t ClosedPipeWatch::Tell(HostIo* io, uint32_t* offset) {
    HostIo* inner = Of(io).inner;
    return inner->tell(inner, offset);
}

int32_t ClosedPipeWatch::GetInfo(HostIo* io, int32_t query, void* out) {
    HostIo* inner = Of(io).inner;
    return inner->getInfo(inner, query, out);
}

int32_t ClosedPipeWatch::Seek64(HostIo* io, int32_t origin, uint64_t offset) {
    HostIo* inner = Of(io).inner;
    return inner->seek64(inner, origin, offset);
}

int32_t ClosedPipeWatch::Tell64(HostIo* io, uint64_t* offset) {
    HostIo* inner = Of(io).inner;
    return inner->tell64(inner, offset);
}

}  // namespace program

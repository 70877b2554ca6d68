#include "host/program/closed_pipe.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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
    HostIo* watched = ReadWatcher::Watch(inner);
    return next_ ? next_->Watch(watched) : watched;
}

void ClosedPipeWatch::Read(uint64_t) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lookedAt_ < kInterval) return;
    lookedAt_ = now;
    StopIfStandardOutputClosed();
}

}  // namespace program

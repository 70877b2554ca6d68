// A standard output that is a pipe whose reader has gone: the run stops at
// once, prints nothing and ends as SIGPIPE would have ended it. The writers
// hold a document's output until its end, so the pipe is looked at while
// documents are read and between them, not only when it is written.
#pragma once

#include <chrono>
#include <memory>

#include "host/convert/read_watcher.h"
#include "manuscript_filter.h"

namespace program {

// Whether standard output is a pipe (looked at once, at the first call).
bool StandardOutputIsPipe();

// Whether standard output is a pipe with no reader left.
bool StandardOutputClosed();

// Ends the program as SIGPIPE would (temporaries removed) when standard
// output is a pipe with no reader left; else returns.
void StopIfStandardOutputClosed();

// Looks at standard output while the filter reads, at most once an interval;
// then passes the reads to next's watcher when there is one.
class ClosedPipeWatch final : public convert::ReadWatcher {
  public:
    static constexpr std::chrono::milliseconds kInterval{20};
    explicit ClosedPipeWatch(std::unique_ptr<convert::ReadWatcher> next = nullptr);
    HostIo* Watch(HostIo* inner) override;

  private:
    void Read(uint64_t position) override;

    std::unique_ptr<convert::ReadWatcher> next_;
    std::chrono::steady_clock::time_point lookedAt_;
};

}  // namespace program

// How much of one long document the filter has read, shown on a terminal:
// the furthest offset the host was asked to read up to, as a percentage of
// the file, at most a few times a second, and cleared at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "host/convert/read_watcher.h"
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

  private:
    void Read(uint64_t position) override;

    std::ostream& err_;
    const std::string name_;
    const uint64_t size_;
    const std::function<Clock::time_point()> now_;
    const Clock::time_point start_;
    Clock::time_point shownAt_;
    bool shown_ = false;
    int percent_ = -1;
    uint64_t furthest_ = 0;
};

}  // namespace program

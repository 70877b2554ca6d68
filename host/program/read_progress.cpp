#include "host/program/read_progress.h"

#include <algorithm>
#include <utility>

#include "host/convert/names.h"

namespace program {

ReadProgress::ReadProgress(std::ostream& err, std::string name, uint64_t size,
                           std::function<Clock::time_point()> now)
    : err_(err), name_(std::move(name)), size_(size), now_(std::move(now)), start_(now_()) {}

ReadProgress::~ReadProgress() {
    if (shown_) err_ << "\r\033[K" << std::flush;
}

void ReadProgress::Read(uint64_t offset) {
    furthest_ = std::max(furthest_, offset);
    if (size_ == 0) return;
    const Clock::time_point now = now_();
    if (now - (shown_ ? shownAt_ : start_) < kInterval) return;
    const int percent = int(std::min<uint64_t>(furthest_, size_) * 100 / size_);
    if (shown_ && percent == percent_) return;
    err_ << "\r\033[K" << convert::EscapedName(name_) << ": " << percent << "% read" << std::flush;
    shown_ = true;
    shownAt_ = now;
    percent_ = percent;
}

}  // namespace program

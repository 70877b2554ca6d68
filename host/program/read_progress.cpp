#include "host/program/read_progress.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "host/convert/names.h"

namespace program {

ReadProgress::ReadProgress(std::ostream& err, std::string name, uint64_t size,
                           std::function<Clock::time_point()> now)
    : err_(err), name_(std::move(name)), size_(size), now_(std::move(now)), start_(now_()) {}

ReadProgress::~ReadProgress() {
    if (shown_) err_ << "\r\033[K" << std::flush;
}

HostIo* ReadProgress::Watch(HostIo* inner) {
    static_assert(std::is_standard_layout_v<Shim> && offsetof(Shim, row) == 0);
    shim_.owner = this;
    shim_.inner = inner;
    shim_.row.read = Read;
    shim_.row.seek = Seek;
    shim_.row.tell = Tell;
    shim_.row.getInfo = GetInfo;
    shim_.row.seek64 = inner->seek64 != nullptr ? Seek64 : nullptr;
    shim_.row.tell64 = inner->tell64 != nullptr ? Tell64 : nullptr;
    return &shim_.row;
}

ReadProgress& ReadProgress::Of(HostIo* io) {
    return *reinterpret_cast<Shim*>(io)->owner;
}

int32_t ReadProgress::Read(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
    ReadProgress& self = Of(io);
    HostIo* inner = self.shim_.inner;
    const int32_t result = inner->read(inner, buffer, capacity, delivered);
    if (result == 0) self.position_ += *delivered;
    self.Reached(self.position_);
    return result;
}

int32_t ReadProgress::Seek(HostIo* io, int32_t origin, uint32_t offset) {
    HostIo* inner = Of(io).shim_.inner;
    return Of(io).Moved(inner->seek(inner, origin, offset), origin, offset);
}

int32_t ReadProgress::Tell(HostIo* io, uint32_t* offset) {
    HostIo* inner = Of(io).shim_.inner;
    return inner->tell(inner, offset);
}

int32_t ReadProgress::GetInfo(HostIo* io, int32_t query, void* out) {
    HostIo* inner = Of(io).shim_.inner;
    return inner->getInfo(inner, query, out);
}

int32_t ReadProgress::Seek64(HostIo* io, int32_t origin, uint64_t offset) {
    HostIo* inner = Of(io).shim_.inner;
    return Of(io).Moved(inner->seek64(inner, origin, offset), origin, offset);
}

int32_t ReadProgress::Moved(int32_t seekResult, int32_t origin, uint64_t offset) {
    if (seekResult == 0 && origin == 0) position_ = offset;
    return seekResult;
}

int32_t ReadProgress::Tell64(HostIo* io, uint64_t* offset) {
    HostIo* inner = Of(io).shim_.inner;
    return inner->tell64(inner, offset);
}

void ReadProgress::Reached(uint64_t offset) {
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

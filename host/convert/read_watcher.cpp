#include "host/convert/read_watcher.h"

#include <cstddef>
#include <type_traits>

namespace convert {

HostIo* ReadWatcher::Watch(HostIo* inner) {
    static_assert(std::is_standard_layout_v<Shim> && offsetof(Shim, row) == 0);
    shim_.owner = this;
    shim_.inner = inner;
    shim_.row.read = ReadRoutine;
    shim_.row.seek = SeekRoutine;
    shim_.row.tell = TellRoutine;
    shim_.row.getInfo = GetInfoRoutine;
    shim_.row.seek64 = inner->seek64 != nullptr ? Seek64Routine : nullptr;
    shim_.row.tell64 = inner->tell64 != nullptr ? Tell64Routine : nullptr;
    return &shim_.row;
}

ReadWatcher::Shim& ReadWatcher::Of(HostIo* io) {
    return *reinterpret_cast<Shim*>(io);
}

int32_t ReadWatcher::ReadRoutine(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
    Shim& shim = Of(io);
    const int32_t result = shim.inner->read(shim.inner, buffer, capacity, delivered);
    if (result == 0) {
        shim.owner->position_ += *delivered;
        shim.owner->Read(shim.owner->position_);
    }
    return result;
}

int32_t ReadWatcher::SeekRoutine(HostIo* io, int32_t origin, uint32_t offset) {
    Shim& shim = Of(io);
    return shim.owner->Moved(shim.inner->seek(shim.inner, origin, offset), origin, offset);
}

int32_t ReadWatcher::Seek64Routine(HostIo* io, int32_t origin, uint64_t offset) {
    Shim& shim = Of(io);
    return shim.owner->Moved(shim.inner->seek64(shim.inner, origin, offset), origin, offset);
}

int32_t ReadWatcher::TellRoutine(HostIo* io, uint32_t* offset) {
    Shim& shim = Of(io);
    return shim.inner->tell(shim.inner, offset);
}

int32_t ReadWatcher::Tell64Routine(HostIo* io, uint64_t* offset) {
    Shim& shim = Of(io);
    return shim.inner->tell64(shim.inner, offset);
}

int32_t ReadWatcher::GetInfoRoutine(HostIo* io, int32_t query, void* out) {
    Shim& shim = Of(io);
    return shim.inner->getInfo(shim.inner, query, out);
}

int32_t ReadWatcher::Moved(int32_t seekResult, int32_t origin, uint64_t offset) {
    if (seekResult == 0 && origin == 0) position_ = offset;
    return seekResult;
}

}  // namespace convert

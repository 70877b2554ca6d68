#include "host/filter_library.h"

#include <dlfcn.h>

namespace host {
namespace {

// VwGetRtns' count: the whole table, entries 34 and 35 included.
constexpr uint16_t kEntryCount = kEntryTableSize;
// The entries every session calls: VwStreamOpen to VwSetSoRtn.
constexpr int kLastRequiredEntry = kEntrySetSoRtn;

}  // namespace

std::unique_ptr<FilterLibrary> FilterLibrary::Load(const std::string& path, std::string& error) {
    // dlopen searches the library path for a bare name; a file named on the
    // command line is meant as it stands.
    const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = std::string("cannot load the filter: ") + dlerror();
        return nullptr;
    }
    std::unique_ptr<FilterLibrary> library(new FilterLibrary(handle));
    void* getRtns = dlsym(handle, "VwGetRtns");
    if (getRtns == nullptr) {
        error = "cannot use the filter " + path + ": it has no VwGetRtns";
        return nullptr;
    }
    reinterpret_cast<void (*)(VwRoutine*, uint16_t)>(getRtns)(library->table_, kEntryCount);
    for (int i = 0; i <= kLastRequiredEntry; ++i) {
        if (library->table_[i] == nullptr) {
            error =
                "cannot use the filter " + path + ": its entry " + std::to_string(i) + " is null";
            return nullptr;
        }
    }
    return library;
}

FilterLibrary::~FilterLibrary() {
    dlclose(handle_);
}

int16_t FilterLibrary::StreamOpen(ByteReader* reader, void* hostValue1, void* hostValue2,
                                  FilterInfo* info, FilterInstance* instance) const {
    using Fn = int16_t (*)(ByteReader*, void*, void*, FilterInfo*, FilterInstance*);
    return At<Fn>(kEntryStreamOpen)(reader, hostValue1, hostValue2, info, instance);
}

int16_t FilterLibrary::StreamSection(ByteReader* reader, FilterInstance* instance) const {
    return At<int16_t (*)(ByteReader*, FilterInstance*)>(kEntryStreamSection)(reader, instance);
}

int16_t FilterLibrary::StreamRead(ByteReader* reader, FilterInstance* instance) const {
    return At<int16_t (*)(ByteReader*, FilterInstance*)>(kEntryStreamRead)(reader, instance);
}

int16_t FilterLibrary::StreamTell(ByteReader* reader, FilterInstance* instance) const {
    return At<int16_t (*)(ByteReader*, FilterInstance*)>(kEntryStreamTell)(reader, instance);
}

int16_t FilterLibrary::StreamSeek(ByteReader* reader, FilterInstance* instance) const {
    return At<int16_t (*)(ByteReader*, FilterInstance*)>(kEntryStreamSeek)(reader, instance);
}

int32_t FilterLibrary::GetInfo(void* out, uint16_t code) const {
    return At<int32_t (*)(void*, uint16_t)>(kEntryGetInfo)(out, code);
}

void FilterLibrary::GetData(void* destination, FilterInstance* instance) const {
    At<void (*)(void*, FilterInstance*)>(kEntryGetData)(destination, instance);
}

void FilterLibrary::SetData(const void* source, FilterInstance* instance) const {
    At<void (*)(const void*, FilterInstance*)>(kEntrySetData)(source, instance);
}

void FilterLibrary::LocalUp(HostIo* io, ByteReader** readerOut, FilterInstance* instance) const {
    At<void (*)(HostIo*, ByteReader**, FilterInstance*)>(kEntryLocalUp)(io, readerOut, instance);
}

void FilterLibrary::LocalDown(ByteReader* reader, HostIo** ioOut) const {
    At<void (*)(ByteReader*, HostIo**)>(kEntryLocalDown)(reader, ioOut);
}

FilterInstance* FilterLibrary::AllocProc() const {
    return At<FilterInstance* (*)()>(kEntryAllocProc)();
}

void FilterLibrary::FreeProc(FilterInstance* instance) const {
    At<void (*)(FilterInstance*)>(kEntryFreeProc)(instance);
}

void FilterLibrary::SetUser(uint32_t user1, uint32_t user2, FilterInstance* instance) const {
    At<void (*)(uint32_t, uint32_t, FilterInstance*)>(kEntrySetUser)(user1, user2, instance);
}

void FilterLibrary::SetSoRtn(int16_t id, VwRoutine routine, FilterInstance* instance) const {
    At<void (*)(int16_t, VwRoutine, FilterInstance*)>(kEntrySetSoRtn)(id, routine, instance);
}

int16_t FilterLibrary::DoSpecial() const {
    if (table_[kEntryDoSpecial] == nullptr) return 0;
    return At<int16_t (*)()>(kEntryDoSpecial)();
}

}  // namespace host

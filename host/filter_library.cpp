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
    std::string reason;
    std::unique_ptr<FilterLibrary> library = Open(path, reason);
    if (!library) error = "cannot load the filter " + path + ": " + reason;
    return library;
}

std::unique_ptr<FilterLibrary> FilterLibrary::Open(const std::string& path, std::string& reason) {
    // dlopen searches the library path for a bare name; a file named on the
    // command line is meant as it stands.
    const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror starts with the name given, which the caller knows.
        reason = dlerror();
        if (reason.starts_with(name + ": ")) reason.erase(0, name.size() + 2);
        return nullptr;
    }
    std::unique_ptr<FilterLibrary> library(new FilterLibrary(handle));
    void* getRtns = dlsym(handle, "VwGetRtns");
    if (getRtns == nullptr) {
        reason = "it has no VwGetRtns";
        return nullptr;
    }
    reinterpret_cast<void (*)(VwRoutine*, uint16_t)>(getRtns)(library->table_, kEntryCount);
    for (int i = 0; i <= kLastRequiredEntry; ++i) {
        if (library->table_[i] == nullptr) {
            reason = "its entry " + std::to_string(i) + " is null";
            return nullptr;
        }
    }
    library->entries_ = TypedEntries(library->table_);
    return library;
}

FilterLibrary::~FilterLibrary() {
    dlclose(handle_);
}

int16_t FilterLibrary::StreamOpen(ByteReader* reader, void* hostValue1, void* hostValue2,
                                  FilterInfo* info, FilterInstance* instance) const {
    return entries_.streamOpen(reader, hostValue1, hostValue2, info, instance);
}

int16_t FilterLibrary::StreamSection(ByteReader* reader, FilterInstance* instance) const {
    return entries_.streamSection(reader, instance);
}

int16_t FilterLibrary::StreamRead(ByteReader* reader, FilterInstance* instance) const {
    return entries_.streamRead(reader, instance);
}

int16_t FilterLibrary::StreamTell(ByteReader* reader, FilterInstance* instance) const {
    return entries_.streamTell(reader, instance);
}

int16_t FilterLibrary::StreamSeek(ByteReader* reader, FilterInstance* instance) const {
    return entries_.streamSeek(reader, instance);
}

int32_t FilterLibrary::GetInfo(void* out, uint16_t code) const {
    return entries_.getInfo(out, code);
}

void FilterLibrary::GetData(void* destination, FilterInstance* instance) const {
    entries_.getData(destination, instance);
}

void FilterLibrary::SetData(const void* source, FilterInstance* instance) const {
    entries_.setData(source, instance);
}

void FilterLibrary::LocalUp(HostIo* io, ByteReader** readerOut, FilterInstance* instance) const {
    entries_.localUp(io, readerOut, instance);
}

void FilterLibrary::LocalDown(ByteReader* reader, HostIo** ioOut) const {
    entries_.localDown(reader, ioOut);
}

FilterInstance* FilterLibrary::AllocProc() const {
    return entries_.allocProc();
}

void FilterLibrary::FreeProc(FilterInstance* instance) const {
    entries_.freeProc(instance);
}

void FilterLibrary::SetUser(uint32_t user1, uint32_t user2, FilterInstance* instance) const {
    entries_.setUser(user1, user2, instance);
}

void FilterLibrary::SetSoRtn(int16_t id, VwRoutine routine, FilterInstance* instance) const {
    entries_.setSoRtn(id, routine, instance);
}

int16_t FilterLibrary::DoSpecial() const {
    return entries_.doSpecial != nullptr ? entries_.doSpecial() : 0;
}

}  // namespace host

#include "host/driver/filter_library.h"

#include <dlfcn.h>

namespace driver {
namespace {

// VwGetRtns' count: the whole table, entries 34 and 35 included.
constexpr uint16_t kEntryCount = kEntryTableSize;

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
    if (!library->TakeEntries(reinterpret_cast<decltype(&VwGetRtns)>(getRtns), reason))
        return nullptr;
    return library;
}

std::unique_ptr<FilterLibrary> FilterLibrary::Linked(decltype(&VwGetRtns) getRtns,
                                                     std::string& reason) {
    std::unique_ptr<FilterLibrary> library(new FilterLibrary(nullptr));
    if (!library->TakeEntries(getRtns, reason)) return nullptr;
    return library;
}

bool FilterLibrary::TakeEntries(decltype(&VwGetRtns) getRtns, std::string& reason) {
    VwRoutine table[kEntryTableSize] = {};
    getRtns(table, kEntryCount);
    const int missing = FirstMissingStreamEntry(table);
    if (missing >= 0) {
        reason = "its entry " + std::to_string(missing) + " is null";
        return false;
    }
    entries_ = TypedEntries(table);
    return true;
}

FilterLibrary::~FilterLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace driver

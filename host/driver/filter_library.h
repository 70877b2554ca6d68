// The filter loaded as a host loads it: dlopen and the entry table from
// VwGetRtns. Nothing but VwGetRtns is looked up by name. The browser build,
// which has no dlopen, takes the table from the VwGetRtns linked in.
#pragma once

#include <memory>
#include <string>

#include "host/driver/filter_entries.h"
#include "manuscript_filter.h"

namespace driver {

class FilterLibrary {
  public:
    // Loads the library at path (a name without '/' is taken in the current
    // folder, not searched for) and fills the entry table with count 36. Null,
    // with a one-line message in error that names path, when it cannot be
    // loaded, has no VwGetRtns, or leaves one of the entries 0 to 13 null.
    static std::unique_ptr<FilterLibrary> Load(const std::string& path, std::string& error);
    // As Load; the reason alone, without the path ("it has no VwGetRtns").
    static std::unique_ptr<FilterLibrary> Open(const std::string& path, std::string& reason);
    // The filter linked into the program (the browser build): the table
    // from its own VwGetRtns, checked as Open checks it.
    static std::unique_ptr<FilterLibrary> Linked(decltype(&VwGetRtns) getRtns, std::string& reason);
    ~FilterLibrary();
    FilterLibrary(const FilterLibrary&) = delete;
    FilterLibrary& operator=(const FilterLibrary&) = delete;

    // The entries, typed; those past 13 may be null.
    const FilterEntries& entries() const { return entries_; }

  private:
    explicit FilterLibrary(void* handle) : handle_(handle) {}

    // Fills entries_ from getRtns; false, with reason, when an entry is missing.
    bool TakeEntries(decltype(&VwGetRtns) getRtns, std::string& reason);

    void* handle_;  // null for a linked filter
    FilterEntries entries_{};
};

}  // namespace driver

// The filter loaded as a host loads it: dlopen, the entry table from VwGetRtns,
// and one typed call per entry. Nothing but VwGetRtns is looked up by name.
#pragma once

#include <memory>
#include <string>

#include "host/filter_entries.h"
#include "manuscript_filter.h"

namespace host {

class FilterLibrary {
  public:
    // Loads the library at path (a name without '/' is taken in the current
    // folder, not searched for) and fills the entry table with count 36. Null,
    // with a one-line message in error that names path, when it cannot be
    // loaded, has no VwGetRtns, or leaves one of the entries 0 to 13 null.
    static std::unique_ptr<FilterLibrary> Load(const std::string& path, std::string& error);
    // As Load; the reason alone, without the path ("it has no VwGetRtns").
    static std::unique_ptr<FilterLibrary> Open(const std::string& path, std::string& reason);
    ~FilterLibrary();
    FilterLibrary(const FilterLibrary&) = delete;
    FilterLibrary& operator=(const FilterLibrary&) = delete;

    // The table as VwGetRtns filled it; index kEntry..., may be null.
    VwRoutine Entry(int index) const { return table_[index]; }

    // One call per entry, with the signatures of manuscript_filter.h.
    int16_t StreamOpen(ByteReader* reader, void* hostValue1, void* hostValue2, FilterInfo* info,
                       FilterInstance* instance) const;
    int16_t StreamSection(ByteReader* reader, FilterInstance* instance) const;
    int16_t StreamRead(ByteReader* reader, FilterInstance* instance) const;
    int16_t StreamTell(ByteReader* reader, FilterInstance* instance) const;
    int16_t StreamSeek(ByteReader* reader, FilterInstance* instance) const;
    int32_t GetInfo(void* out, uint16_t code) const;
    void GetData(void* destination, FilterInstance* instance) const;
    void SetData(const void* source, FilterInstance* instance) const;
    void LocalUp(HostIo* io, ByteReader** readerOut, FilterInstance* instance) const;
    void LocalDown(ByteReader* reader, HostIo** ioOut) const;
    FilterInstance* AllocProc() const;
    void FreeProc(FilterInstance* instance) const;
    void SetUser(uint32_t user1, uint32_t user2, FilterInstance* instance) const;
    void SetSoRtn(int16_t id, VwRoutine routine, FilterInstance* instance) const;
    // 0 when the table has no entry 18.
    int16_t DoSpecial() const;

  private:
    explicit FilterLibrary(void* handle) : handle_(handle) {}

    void* handle_;
    VwRoutine table_[kEntryTableSize] = {};
    FilterEntries entries_{};
};

}  // namespace host

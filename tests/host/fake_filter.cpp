// A scripted stand-in for the filter: each VwStreamRead reports the next byte
// of the file as a character and a paragraph break; at the end of the data it
// reports the document end and returns -1. VwStreamTell records the host's
// position, VwStreamSeek returns to it. The reader handle is the HostIo itself.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "manuscript_filter.h"

// The first MSF_SAVE_BLOCK_SIZE bytes are the save block, which GetData and SetData copy as raw
// memory. The routines and user values must stay behind it, so that restoring a mark does not
// replace them.
struct FilterInstance {
    int32_t resumeOffset;  // the save block's first word
    unsigned char restOfSave[MSF_SAVE_BLOCK_SIZE - sizeof(int32_t)];
    // Indexed directly by routine id. Ids start at 1, so slot 0 is never set by SetSoRtn.
    VwRoutine routines[kOutputRoutineMaxId + 1];
    uint32_t user1;
    uint32_t user2;
};

namespace {

// Undoes the cast made in LocalUp, which passes the HostIo off as the reader.
HostIo* Io(ByteReader* reader) {
    return reinterpret_cast<HostIo*>(reader);
}

// The table holds every routine as a VwRoutine, so the pointer must be cast back to its real type
// before the call. The caller has to name the Fn that belongs to the id.
template <typename Fn>
Fn At(FilterInstance* f, int id) {
    return reinterpret_cast<Fn>(f->routines[id]);
}

extern "C" {

// Fills the slots the host leaves unset, so a routine can be called without a null test.
static int32_t Dummy() {
    return 0;
}

static int16_t Open(ByteReader*, void*, void*, FilterInfo* info, FilterInstance*) {
    info->word0 = 1;
    info->word1 = uint32_t(-2);
    std::strcpy(info->typeName, "Fake");
    return 0;
}

static int16_t Section(ByteReader*, FilterInstance* f) {
    At<ReportSectionStartFn>(f, kReportSectionStart)(0, 0, 0, f->user1, f->user2);
    return 0;
}

// delivered starts at 0, and a read that brings no byte is taken as the document end: break 2 is
// reported instead of break 1, with no character before it.
static int16_t Read(ByteReader* reader, FilterInstance* f) {
    unsigned char byte = 0;
    uint32_t delivered = 0;
    Io(reader)->read(Io(reader), &byte, 1, &delivered);
    if (delivered == 0) {
        At<ReportBreakFn>(f, kReportBreak)(2, 0, f->user1, f->user2);
        return -1;
    }
    At<ReportCharFn>(f, kReportChar)(byte, f->user1, f->user2);
    At<ReportBreakFn>(f, kReportBreak)(1, 0, f->user1, f->user2);
    return 0;
}

// Stores the position inside the save block, so a GetData made after this call carries it away.
static int16_t Tell(ByteReader* reader, FilterInstance* f) {
    uint32_t position = 0;
    Io(reader)->tell(Io(reader), &position);
    f->resumeOffset = int32_t(position);
    return 0;
}

// Goes to the offset now in the save block; to return to an earlier mark, SetData has to put that
// mark's block back first.
static int16_t Seek(ByteReader* reader, FilterInstance* f) {
    return int16_t(Io(reader)->seek(Io(reader), 0, uint32_t(f->resumeOffset)));
}

static int32_t GetInfo(void*, uint16_t) {
    return 0;
}
static void GetData(void* out, FilterInstance* f) {
    std::memcpy(out, f, MSF_SAVE_BLOCK_SIZE);
}
static void SetData(const void* in, FilterInstance* f) {
    std::memcpy(f, in, MSF_SAVE_BLOCK_SIZE);
}

// Must run before SetSoRtn, since it overwrites every slot with Dummy.
static void LocalUp(HostIo* io, ByteReader** readerOut, FilterInstance* f) {
    *readerOut = reinterpret_cast<ByteReader*>(io);
    for (VwRoutine& r : f->routines) r = reinterpret_cast<VwRoutine>(Dummy);
}

static void LocalDown(ByteReader* reader, HostIo** ioOut) {
    *ioOut = Io(reader);
}

// The memory comes zeroed from calloc and has to go back through FreeProc, which uses the matching
// free.
static FilterInstance* AllocProc() {
    return static_cast<FilterInstance*>(std::calloc(1, sizeof(FilterInstance)));
}

static void FreeProc(FilterInstance* f) {
    std::free(f);
}

static void SetUser(uint32_t user1, uint32_t user2, FilterInstance* f) {
    f->user1 = user1;
    f->user2 = user2;
}

// Ids outside 1 to kOutputRoutineMaxId are ignored, which keeps the write inside the array. A null
// routine puts Dummy back.
static void SetSoRtn(int16_t id, VwRoutine routine, FilterInstance* f) {
    if (id < 1 || id > kOutputRoutineMaxId) return;
    f->routines[id] = routine != nullptr ? routine : reinterpret_cast<VwRoutine>(Dummy);
}

}  // extern "C"

}  // namespace

// The position in this table is all that tells the host which entry is which, so the order must
// not change. Slots past the 14 entries are set to null, and a smaller count gets just the first
// ones.
extern "C" __attribute__((visibility("default"))) void VwGetRtns(VwRoutine* table, uint16_t count) {
    const VwRoutine entries[] = {
        reinterpret_cast<VwRoutine>(Open),      reinterpret_cast<VwRoutine>(Section),
        reinterpret_cast<VwRoutine>(Read),      reinterpret_cast<VwRoutine>(Tell),
        reinterpret_cast<VwRoutine>(Seek),      reinterpret_cast<VwRoutine>(GetInfo),
        reinterpret_cast<VwRoutine>(GetData),   reinterpret_cast<VwRoutine>(SetData),
        reinterpret_cast<VwRoutine>(LocalUp),   reinterpret_cast<VwRoutine>(LocalDown),
        reinterpret_cast<VwRoutine>(AllocProc), reinterpret_cast<VwRoutine>(FreeProc),
        reinterpret_cast<VwRoutine>(SetUser),   reinterpret_cast<VwRoutine>(SetSoRtn),
    };
    for (uint16_t i = 0; i < count; ++i) table[i] = i < std::size(entries) ? entries[i] : nullptr;
}

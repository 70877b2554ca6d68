// Every export of the filter: the entry points manage the two records,
// answer the host's questions and hand the reading to the subsystems below,
// taking the reader's place as a cursor and handing it back.
#include <stdlib.h>
#include <string.h>

#include "input/byte_reader.h"
#include "interface/filter_instance.h"
#include "interface/output_routines.h"
#include "interface/start_values.h"
#include "resume/resume.h"
#include "text/body_scanner.h"

using namespace manuscript;

namespace {

constexpr uint32_t kInfoWord0 = 120;
constexpr uint32_t kInfoWord1 = 0x00010100;

struct FileType {
    uint16_t id;
    uint8_t infoWord;  // the 120 of FilterInfo
    char name[33];
};
// The row count answers kInfoFileTypeCount by itself, but the kInfoFileTypes case writes the ids
// of rows 0 and 1 one by one. A further row therefore needs its own Put16 there, or the host is
// told of more ids than it gets.
constexpr FileType kFileTypeTable[] = {
    {1044, 120, "Lotus Manuscript 1"},
    {1045, 120, "Lotus Manuscript 2"},
};

// "Jun  3 2015" and "03:38:07", given by the build, which honours
// SOURCE_DATE_EPOCH.
constexpr char kBuildDate[] = MSF_BUILD_DATE;
constexpr char kBuildTime[] = MSF_BUILD_TIME;
// Eleven and eight characters plus the closing NUL. VwGetInfo copies the arrays whole, so these
// are also the bytes the host's buffer must hold.
static_assert(sizeof kBuildDate == 12 && sizeof kBuildTime == 9);

// The instance starts on a cache line: the routine places, at byte 4764 and
// so not 8-byte aligned, then lie within one line each for every routine that
// is called per byte or per attribute (ReportChar, ReportProperty, ...);
// otherwise ReportChar's place could straddle two lines, and every character
// would pay for a split load.
constexpr size_t kInstanceAlignment = 64;
// Rounded up to a whole number of cache lines, since aligned_alloc may demand a size that is a
// multiple of the alignment. With 8-byte pointers the record takes 5944 bytes: (5944 + 63) / 64 =
// 93, and 93 * 64 = 5952.
constexpr size_t kInstanceBytes =
    (sizeof(FilterInstance) + kInstanceAlignment - 1) / kInstanceAlignment * kInstanceAlignment;

// The answers that are fixed numbers. The host's protocol gives them; what
// they stand for is the host's business.
constexpr uint32_t kInfoCode4Answer = 400;
constexpr uint32_t kInfoCode5Answer = 440;
constexpr uint32_t kInfoSignatureAnswer = 0x12345678;

constexpr uint32_t FixedAnswer(uint16_t code) {
    switch (code) {
        case kInfoCode4:
            return kInfoCode4Answer;
        case kInfoCode5:
            return kInfoCode5Answer;
        case kInfoSignature:
            return kInfoSignatureAnswer;
        default:
            return 0;  // codes 3, 10, 11 and 13
    }
}

// The index counts 16-bit values, not bytes: index 1 fills bytes 2 and 3. Copying with memcpy lets
// the host pass a buffer of any alignment.
void Put16(void* out, size_t index, uint16_t value) {
    memcpy(static_cast<uint8_t*>(out) + 2 * index, &value, sizeof value);
}
void Put32(void* out, uint32_t value) {
    memcpy(out, &value, sizeof value);
}

}  // namespace

MSF_EXPORT int32_t SODummy(void) {
    return 0;
}
// The alias attribute looks its target up by symbol name, so SODummy must stay defined in this
// file under an unmangled name. The aliases share its address.
MSF_EXPORT int32_t VwStreamClose(void) __attribute__((alias("SODummy")));
MSF_EXPORT int32_t VwStreamReadRecord(void) __attribute__((alias("SODummy")));
MSF_EXPORT int32_t VwGetSectionDataFunc(void) __attribute__((alias("SODummy")));
MSF_EXPORT int32_t VwSetSectionDataFunc(void) __attribute__((alias("SODummy")));

MSF_EXPORT int16_t VwDoSpecial(void) {
    return 0;
}

// The table needs 36 places whatever the count, because 34 and 35 are cleared before the count is
// looked at. Any other count fills 0 to 17, and larger ones add whole groups: 25 fills 0 to 22 and
// leaves 23 to 33 as they were.
MSF_EXPORT void VwGetRtns(VwRoutine* table, uint16_t count) {
    table[34] = nullptr;
    table[35] = nullptr;
    if (count == 0) return;
    const VwRoutine dummy = reinterpret_cast<VwRoutine>(&SODummy);
    // The position in this list is the place number the host calls by, so entries cannot be
    // reordered or dropped. The casts erase the signatures; the caller has to restore the right
    // one for each place.
    const VwRoutine first[18] = {
        reinterpret_cast<VwRoutine>(&VwStreamOpen),
        reinterpret_cast<VwRoutine>(&VwStreamSection),
        reinterpret_cast<VwRoutine>(&VwStreamRead),
        reinterpret_cast<VwRoutine>(&VwStreamTell),
        reinterpret_cast<VwRoutine>(&VwStreamSeek),
        reinterpret_cast<VwRoutine>(&VwGetInfo),
        reinterpret_cast<VwRoutine>(&VwGetData),
        reinterpret_cast<VwRoutine>(&VwSetData),
        reinterpret_cast<VwRoutine>(&VwLocalUp),
        reinterpret_cast<VwRoutine>(&VwLocalDown),
        reinterpret_cast<VwRoutine>(&VwAllocProc),
        reinterpret_cast<VwRoutine>(&VwFreeProc),
        reinterpret_cast<VwRoutine>(&VwSetUser),
        reinterpret_cast<VwRoutine>(&VwSetSoRtn),
        dummy,
        nullptr,
        nullptr,
        dummy,
    };
    memcpy(table, first, sizeof first);
    if (count >= 19) table[18] = reinterpret_cast<VwRoutine>(&VwDoSpecial);
    if (count >= 23)
        for (int i = 19; i <= 22; ++i) table[i] = nullptr;
    if (count >= 30)
        for (int i = 23; i <= 33; ++i) table[i] = nullptr;
}

MSF_EXPORT FilterInstance* VwAllocProc(void) {
    FilterInstance* inst =
        static_cast<FilterInstance*>(aligned_alloc(kInstanceAlignment, kInstanceBytes));
    if (inst == nullptr) return nullptr;
    memset(inst, 0, kInstanceBytes);
    // Set after the memset, which would wipe it. VwFreeProc releases the block through this field.
    inst->self = inst;
    return inst;
}

MSF_EXPORT void VwFreeProc(FilterInstance* instance) {
    if (instance->self != nullptr) free(instance->self);
}

// A failed allocation shows up as a null *readerOut, as nothing is returned. VwLocalDown and the
// stream entry points that use the reader test for that null.
MSF_EXPORT void VwLocalUp(HostIo* io, ByteReader** readerOut, FilterInstance* instance) {
    *readerOut = CreateByteReader(io);
    ResetOutputRoutines(instance);
}

// The reader only borrowed the host's I/O object, so it is given back here, not closed. With a
// null reader *ioOut stays unwritten.
MSF_EXPORT void VwLocalDown(ByteReader* reader, HostIo** ioOut) {
    if (reader == nullptr) return;
    HostIo* io = DestroyByteReader(reader);
    if (ioOut != nullptr) *ioOut = io;
}

MSF_EXPORT void VwSetSoRtn(int16_t id, VwRoutine routine, FilterInstance* instance) {
    SetOutputRoutine(instance, id, routine);
}

MSF_EXPORT void VwSetUser(uint32_t user1, uint32_t user2, FilterInstance* instance) {
    instance->userValue1 = user1;
    instance->userValue2 = user2;
}

// Reads nothing from the document, so success says nothing about its type. The start values are
// set even when info is null.
MSF_EXPORT int16_t VwStreamOpen(ByteReader*, void*, void*, FilterInfo* info,
                                FilterInstance* instance) {
    if (info != nullptr) {
        info->word0 = kInfoWord0;
        info->word1 = kInfoWord1;
        // Whatever the document's type, the host is told the first name.
        memcpy(info->typeName, kFileTypeTable[0].name, strlen(kFileTypeTable[0].name) + 1);
    }
    SetStartValues(instance);
    return 0;
}

MSF_EXPORT int16_t VwStreamSection(ByteReader*, FilterInstance* instance) {
    if (!RoutinePlacesFilled(instance)) return -1;
    ReportSectionStart(instance);
    return 0;
}

MSF_EXPORT int16_t VwStreamRead(ByteReader* reader, FilterInstance* instance) {
    if (reader == nullptr || !RoutinePlacesFilled(instance)) return -1;
    ReaderCursor cursor = TakeCursor(reader);
    const int16_t result = ReadChunk(cursor, instance);
    // Fetches inside the buffer advance the cursor alone. Without this step, 10 bytes taken since
    // the last refill would be delivered again by the next call, and VwStreamTell would report an
    // offset 10 too low.
    HandBack(cursor);
    return result;
}

MSF_EXPORT int16_t VwStreamTell(ByteReader* reader, FilterInstance* instance) {
    if (reader == nullptr) return -1;
    // With bufferStart 2048, 2048 bytes in the buffer and 2000 unread, the mark is 2096. It lands
    // in the save block, so VwGetData has to come after this call to carry it out. Offsets from 2
    // GiB up are stored as negative numbers with the same bits.
    instance->save.resumeOffset = int32_t(CurrentOffset(reader));
    return 0;
}

MSF_EXPORT int16_t VwStreamSeek(ByteReader* reader, FilterInstance* instance) {
    if (reader == nullptr) return -1;
    ReaderCursor cursor = TakeCursor(reader);
    const int16_t result = ReturnToMark(cursor, instance);
    // Done whatever the result, since the reader's record may have moved even when the host's seek
    // failed.
    HandBack(cursor);
    return result;
}

MSF_EXPORT void VwGetData(void* destination, FilterInstance* instance) {
    memcpy(destination, &instance->save, sizeof instance->save);
}

// Replaces the save block alone. Definitions, tab lists and registered routines keep what this
// instance already holds.
MSF_EXPORT void VwSetData(const void* source, FilterInstance* instance) {
    memcpy(&instance->save, source, sizeof instance->save);
}

// Returns 1 when answered; an unknown code gives 0 and leaves out untouched. The code decides how
// many bytes are written, from 2 for a single 16-bit answer to 12 for the build date.
MSF_EXPORT int32_t VwGetInfo(void* out, uint16_t code) {
    switch (code) {
        case kInfoSaveBlockSize:
            Put16(out, 0, MSF_SAVE_BLOCK_SIZE);
            break;
        case kInfoStateSize:
            // Counts the save block and the reading state, 4764 bytes, and leaves out the routine
            // places, the user values and the self pointer.
            Put16(out, 0, uint16_t(offsetof(FilterInstance, routines)));
            break;
        case kInfoFileTypeCount:
            Put16(out, 0, uint16_t(sizeof kFileTypeTable / sizeof kFileTypeTable[0]));
            break;
        case kInfoFileTypes:
            Put16(out, 0, kFileTypeTable[0].id);
            Put16(out, 1, kFileTypeTable[1].id);
            break;
        case kInfoBuildDate:
            memcpy(out, kBuildDate, sizeof kBuildDate);
            break;
        case kInfoBuildTime:
            memcpy(out, kBuildTime, sizeof kBuildTime);
            break;
        case kInfoCode3:
        case kInfoCode4:
        case kInfoCode5:
        case kInfoCode10:
        case kInfoCode11:
            Put16(out, 0, uint16_t(FixedAnswer(code)));
            break;
        // These two write four bytes, as the signature does not fit in 16 bits; kInfoCode13
        // answers 0 at the same width.
        case kInfoSignature:
        case kInfoCode13:
            Put32(out, FixedAnswer(code));
            break;
        default:
            return 0;
    }
    return 1;
}

/* Public interface of the Lotus Manuscript import filter.
 *
 * A host loads libmanuscript_filter.so, asks VwGetRtns for the entry table and
 * drives one document per FilterInstance through it. Everything that crosses
 * the interface is declared here; nothing else of the filter is visible. */
#ifndef MANUSCRIPT_FILTER_H
#define MANUSCRIPT_FILTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records owned by the filter, opaque to the host ---------------------- */

typedef struct FilterInstance FilterInstance;
/* The reader handle that VwLocalUp hands out; first argument of the reading
 * entry points. */
typedef struct ByteReader ByteReader;

/* Generic routine type of the entry table and of VwSetSoRtn. Cast to the
 * specific signature before calling. */
typedef void (*VwRoutine)(void);

/* ---- Host I/O object -------------------------------------------------------- */

typedef struct HostIo HostIo;

/* Returns 0 on success; *delivered receives the number of bytes put into
 * buffer (at most capacity). */
typedef int32_t (*HostIoReadFn)(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered);
/* origin is always 0 (from the start of the file). Returns 0 on success.
 * Over a host without 64-bit positioning the document ends at 4 GiB: an
 * offset beyond is never passed here wrapped to 32 bits. */
typedef int32_t (*HostIoSeekFn)(HostIo* io, int32_t origin, uint32_t offset);
/* Stores the current position; the result is ignored. */
typedef int32_t (*HostIoTellFn)(HostIo* io, uint32_t* offset);
/* query is always 24 and out always null; 0 selects 64-bit positioning when
 * seek64 and tell64 are present. */
typedef int32_t (*HostIoGetInfoFn)(HostIo* io, int32_t query, void* out);
typedef int32_t (*HostIoSeek64Fn)(HostIo* io, int32_t origin, uint64_t offset);
typedef int32_t (*HostIoTell64Fn)(HostIo* io, uint64_t* offset);

/* The object begins with this row of routines; each is called with the object
 * itself first. Entries 0, 2 and 6 are never called. A host may place its own
 * fields after the row. */
struct HostIo {
    VwRoutine unused0;
    HostIoReadFn read;
    VwRoutine unused2;
    HostIoSeekFn seek;
    HostIoTellFn tell;
    HostIoGetInfoFn getInfo;
    VwRoutine unused6;
    HostIoSeek64Fn seek64; /* may be null */
    HostIoTell64Fn tell64; /* may be null */
};

/* ---- Filter-information record, filled by VwStreamOpen ------------------------ */

typedef struct FilterInfo {
    uint32_t word0;    /* 120 */
    uint32_t word1;    /* 0x00010100 */
    uint8_t unused[8]; /* never written */
    char typeName[48]; /* "Lotus Manuscript 1", NUL-terminated */
} FilterInfo;

/* ---- Tab-stop record passed to ReportTabStop; lives only during the call --- */

typedef struct TabStopRecord {
    int32_t tabType;   /* 1 left, 2 right, 3 centre, 4 aligned on alignChar */
    int32_t alignChar; /* 0x2E or 0x2C for types "D" and "I", else 0 */
    int32_t third;     /* always 0 */
    int32_t position;  /* tab position x 144 */
} TabStopRecord;

/* ---- Output routines: own arguments, then the two values of VwSetUser ------- */

enum {
    kReportChar = 1,
    kReportSpecialChar = 2,
    kReportCharHeight = 3,
    kReportTabStop = 4,
    kReportBreak = 5,
    kReportSectionStart = 18,
    kReportLineSpacing = 33,
    kReportRegionStart = 49,
    kReportRegionEnd = 50,
    kReportTabStopAlias = 121, /* stored in its own place and in that of id 4 */
    kReportProperty = 141,
    kOutputRoutineMaxId = 145
};

typedef void (*ReportCharFn)(uint16_t code, uint32_t user1, uint32_t user2);
/* code: 1, 3 or 6 */
typedef void (*ReportSpecialCharFn)(uint16_t code, uint32_t user1, uint32_t user2);
typedef void (*ReportCharHeightFn)(uint16_t height, uint32_t user1, uint32_t user2);
typedef void (*ReportTabStopFn)(const TabStopRecord* tab, uint32_t user1, uint32_t user2);
/* code 1 paragraph end, 2 document end; second is 0. After code 1, a result
 * of 1 lets the chunk end there. */
typedef int16_t (*ReportBreakFn)(uint16_t code, uint16_t second, uint32_t user1, uint32_t user2);
typedef void (*ReportSectionStartFn)(int32_t a, int32_t b, int32_t c, uint32_t user1,
                                     uint32_t user2);
/* a is always 3; spacing is the line spacing x 24 / 10 */
typedef void (*ReportLineSpacingFn)(int32_t a, int32_t spacing, int32_t c, int32_t d,
                                    uint32_t user1, uint32_t user2);
/* kind is always kRegionKind; offset is the file offset where the region's
 * text begins */
typedef void (*ReportRegionStartFn)(uint32_t kind, int32_t offset, int32_t c, uint32_t user1,
                                    uint32_t user2);
/* kind is always kRegionKind, b always -1 */
typedef void (*ReportRegionEndFn)(uint32_t kind, int32_t b, uint32_t user1, uint32_t user2);
typedef void (*ReportPropertyFn)(int32_t kind, int32_t v1, int32_t v2, int32_t v3,
                                 uint32_t user1, uint32_t user2);

#define kRegionKind 0xA00A0000u

/* ReportSpecialChar codes */
enum { kSpecialCharTab = 1, kSpecialCharSoftHyphen = 3, kSpecialCharHardHyphen = 6 };

/* ReportBreak codes */
enum { kBreakParagraph = 1, kBreakDocument = 2 };

/* ReportProperty kinds */
enum {
    kPropertyAttribute = 8,   /* v1 attribute code, v2 1 on / 0 off */
    kPropertyAlignment = 12,  /* v1 alignment code 1 to 4 */
    kPropertyIndents = 13,    /* v1 left indent x 144, v3 first indent x 144 */
    kPropertyTabsBegin = 21,  /* opens a list of ReportTabStop calls */
    kPropertyTabsEnd = 23     /* closes it */
};

/* ---- Entry table indices (VwGetRtns) ---------------------------------------- */

enum {
    kEntryStreamOpen = 0,
    kEntryStreamSection = 1,
    kEntryStreamRead = 2,
    kEntryStreamTell = 3,
    kEntryStreamSeek = 4,
    kEntryGetInfo = 5,
    kEntryGetData = 6,
    kEntrySetData = 7,
    kEntryLocalUp = 8,
    kEntryLocalDown = 9,
    kEntryAllocProc = 10,
    kEntryFreeProc = 11,
    kEntrySetUser = 12,
    kEntrySetSoRtn = 13,
    kEntryDummy14 = 14,
    kEntryDummy17 = 17,
    kEntryDoSpecial = 18,
    kEntryTableSize = 36
};

/* Size of the block that VwGetData writes and VwSetData reads. */
#define kSaveBlockSize 292

/* ---- Entry points ------------------------------------------------------------ */

/* Fills the host's entry table; entries 34 and 35 are always set to null,
 * the rest by count thresholds (18 entries, then 19, 23, 30). */
void VwGetRtns(VwRoutine* table, uint16_t count);

/* A fresh zero-filled instance, or null. */
FilterInstance* VwAllocProc(void);
void VwFreeProc(FilterInstance* instance);

/* Creates the reader over io and stores its handle through readerOut (null
 * when it could not be created); resets every output routine to SODummy. */
void VwLocalUp(HostIo* io, ByteReader** readerOut, FilterInstance* instance);
/* Frees the reader and hands back the HostIo it wrapped. */
void VwLocalDown(ByteReader* reader, HostIo** ioOut);

/* Registers one output routine; ids outside 1..145, 119 and 120 are ignored,
 * a null routine stands for SODummy. */
void VwSetSoRtn(int16_t id, VwRoutine routine, FilterInstance* instance);
void VwSetUser(uint32_t user1, uint32_t user2, FilterInstance* instance);

/* hostValue1 and hostValue2 are never consulted; info may be null. */
int16_t VwStreamOpen(ByteReader* reader, void* hostValue1, void* hostValue2, FilterInfo* info,
                     FilterInstance* instance);
/* The two entry points that report, VwStreamSection and VwStreamRead, return
 * -1 without a call when VwLocalUp has not yet filled the instance's routine
 * places (a fresh instance holds null places, which they would otherwise call).
 * An instance or reader used after VwFreeProc or VwLocalDown is not detected:
 * that stays the host's fault, as with any C interface. */
int16_t VwStreamSection(ByteReader* reader, FilterInstance* instance);
/* One chunk: 0 at an accepted paragraph break or the document end among
 * control lines, -1 where the data ended in text. */
int16_t VwStreamRead(ByteReader* reader, FilterInstance* instance);
int16_t VwStreamTell(ByteReader* reader, FilterInstance* instance);
/* Returns to the position of the restored block: 0, or -1 when the data ended
 * while definitions were re-read. */
int16_t VwStreamSeek(ByteReader* reader, FilterInstance* instance);

/* Copy kSaveBlockSize bytes out of and into the instance. */
void VwGetData(void* destination, FilterInstance* instance);
void VwSetData(const void* source, FilterInstance* instance);

/* 1 and the answer in out for codes 1 to 13; 0 and nothing written otherwise. */
int32_t VwGetInfo(void* out, uint16_t code);

int16_t VwDoSpecial(void);

/* The do-nothing routine; also exported as VwStreamClose, VwStreamReadRecord,
 * VwGetSectionDataFunc and VwSetSectionDataFunc. Answers 0 wherever a result
 * is read from it. */
int32_t SODummy(void);

/* ---- Provided by the host (optional, resolved weakly) ---------------------- */

/* The host's option store. Returns 0 when the option was read into result;
 * option 112 holds the reader's buffer size in kilobytes as a 32-bit word. */
int32_t UTGetGlobalOption(int32_t option, void* result, uint32_t* resultSize);

#ifdef __cplusplus
}
#endif

#endif

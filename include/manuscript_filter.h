/* Public interface of the Lotus Manuscript import filter.
 *
 * A host loads libmanuscript_filter.so, asks VwGetRtns for the entry table and
 * drives one document per FilterInstance through it. Everything that crosses
 * the interface is declared here; nothing else of the filter is visible.
 *
 * Lifecycle. For each document, in this order:
 *   VwAllocProc                 a fresh instance
 *   VwLocalUp                   the reader over the host's HostIo; resets every
 *                               output routine, so registrations come after it
 *   VwSetSoRtn (per routine), VwSetUser
 *   VwStreamOpen                start values; reads nothing
 *   VwStreamSection             the single section's start
 *   VwStreamRead, repeatedly    one chunk a call, until the document end
 *   VwLocalDown                 frees the reader, hands back the HostIo
 *   VwFreeProc                  frees the instance
 * Between two VwStreamRead calls the host may mark the place with
 * VwStreamTell and copy the state out with VwGetData (in that order); later
 * VwSetData and VwStreamSeek return there. VwStreamOpen may be called again to
 * start afresh; routines and user values survive it.
 *
 * Ownership. The HostIo is the host's and must outlive the reader that wraps
 * it; the filter never frees it. The reader belongs to the instance that read
 * through it; records passed to output routines live only during the call.
 *
 * Threading. The filter keeps no mutable global state and takes no locks.
 * One instance and its reader are used by one thread at a time; separate
 * instances may be driven on separate threads. VwGetRtns and VwGetInfo need
 * no instance and may be called at any time.
 *
 * Pointers. No entry point checks the instance or reader it is given, except
 * where its comment says so: pass what the earlier steps returned.
 *
 * Chunks. Every VwStreamRead starts by telling the host the state in force,
 * in this order: kPropertyAttribute on for each attribute in force (nothing
 * for those off); the paragraph format, each setting only where it differs
 * from what the filter last reported (the first chunk of a document always
 * brings the alignment, the line spacing and the tab stops); then
 * ReportCharHeight. So a host may start each chunk afresh from these reports.
 * A chunk ends at a paragraph break whose ReportBreak answers 1 while no
 * region is open, or at the document end: never inside a region.
 *
 * Regions. One is open at a time. A region of the header part (a running
 * head or foot) holds the text of one "T" line and ends at its terminator.
 * An inline region (a note in the text) may hold several paragraphs and ends
 * where the text closes it. An inline region's start is followed at once by
 * nine kPropertyAttribute reports, every one off, in the order 2, 6, 12, 3,
 * 5, 13, 4, 11, 10; at its end the attributes of the text around it come back
 * unreported. A region of the header part takes its block's attributes
 * unreported and shows the same nine only when that block turned all nine on
 * and its text opens by turning them all off; the byte before a region's
 * offset tells the two apart in every case: "T" in the header part, a digit
 * or 0x82 in the text.
 *
 * Units. Indents and tab positions are whole document units of 1/10 inch,
 * reported "x 144": in twips, 1/1440 inch. Line spacing is reported
 * "x 24 / 10": 240 for single spacing. */
#ifndef MANUSCRIPT_FILTER_H
#define MANUSCRIPT_FILTER_H

#include <stdint.h>

/* The library's version; the build, its pkg-config file and manuscript-convert
 * --version take it from here. */
#define MSF_VERSION_MAJOR 0
#define MSF_VERSION_MINOR 1
#define MSF_VERSION_PATCH 0
#define MSF_VERSION_TEXT_(n) #n
#define MSF_VERSION_TEXT(n) MSF_VERSION_TEXT_(n)
/* "MAJOR.MINOR.PATCH" */
#define MSF_VERSION                     \
    MSF_VERSION_TEXT(MSF_VERSION_MAJOR) \
    "." MSF_VERSION_TEXT(MSF_VERSION_MINOR) "." MSF_VERSION_TEXT(MSF_VERSION_PATCH)

/* Marks the filter's exports when the library is built; a host need not
 * define it. Usable from C and C++. */
#ifdef __cplusplus
#define MSF_EXTERN_C extern "C"
#else
#define MSF_EXTERN_C
#endif
#define MSF_EXPORT MSF_EXTERN_C __attribute__((visibility("default")))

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
 * buffer (at most capacity; more counts as capacity). A failure or 0 bytes
 * ends the document. */
typedef int32_t (*HostIoReadFn)(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered);
/* origin is always 0 (from the start of the file). Returns 0 on success.
 * Over a host without 64-bit positioning the document ends at 4 GiB: an
 * offset beyond is never passed here wrapped to 32 bits. */
typedef int32_t (*HostIoSeekFn)(HostIo* io, int32_t origin, uint32_t offset);
/* Stores the current position; the result is ignored. */
typedef int32_t (*HostIoTellFn)(HostIo* io, uint32_t* offset);
/* query is always MSF_IO_QUERY_POSITIONING and out always null; 0 selects
 * 64-bit positioning when seek64 and tell64 are present. Asked before every
 * read. */
typedef int32_t (*HostIoGetInfoFn)(HostIo* io, int32_t query, void* out);
typedef int32_t (*HostIoSeek64Fn)(HostIo* io, int32_t origin, uint64_t offset);
typedef int32_t (*HostIoTell64Fn)(HostIo* io, uint64_t* offset);

#define MSF_IO_QUERY_POSITIONING 24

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

/* TabStopRecord.tabType */
enum { kTabLeft = 1, kTabRight = 2, kTabCentre = 3, kTabAligned = 4 };

typedef struct TabStopRecord {
    int32_t tabType;   /* kTabLeft .. kTabAligned */
    int32_t alignChar; /* for kTabAligned: '.' or ',', else 0 */
    int32_t third;     /* always 0 */
    int32_t position;  /* tab position x 144, in twips */
} TabStopRecord;

/* ---- Output routines: own arguments, then the two values of VwSetUser ------- */

/* Routine ids for VwSetSoRtn. A routine not registered is SODummy. */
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

/* code: one byte of text (0 to 0xFF), in the document's code page */
typedef void (*ReportCharFn)(uint16_t code, uint32_t user1, uint32_t user2);
/* code: a kSpecialChar value */
typedef void (*ReportSpecialCharFn)(uint16_t code, uint32_t user1, uint32_t user2);
/* height: 24, unless a restored save block brought another */
typedef void (*ReportCharHeightFn)(uint16_t height, uint32_t user1, uint32_t user2);
/* One stop of the list that kPropertyTabsBegin opens; tab lives only during
 * the call. */
typedef void (*ReportTabStopFn)(const TabStopRecord* tab, uint32_t user1, uint32_t user2);
/* code: a kBreak value; second is 0. After kBreakParagraph a result of 1 ends
 * the chunk there (VwStreamRead returns 0) only while no region is open;
 * inside a region, and for any other result, the filter reads on. The
 * result after kBreakDocument is ignored. */
typedef int16_t (*ReportBreakFn)(uint16_t code, uint16_t second, uint32_t user1, uint32_t user2);
/* a, b and c are 0 */
typedef void (*ReportSectionStartFn)(int32_t a, int32_t b, int32_t c, uint32_t user1,
                                     uint32_t user2);
/* a is always 3; spacing is the line spacing x 24 / 10 (240 single); c and d 0 */
typedef void (*ReportLineSpacingFn)(int32_t a, int32_t spacing, int32_t c, int32_t d,
                                    uint32_t user1, uint32_t user2);
/* kind is always MSF_REGION_KIND; offset is the file offset where the
 * region's text begins; c is 0. Regions do not nest: a second start may come
 * before an end. */
typedef void (*ReportRegionStartFn)(uint32_t kind, int32_t offset, int32_t c, uint32_t user1,
                                    uint32_t user2);
/* kind is always MSF_REGION_KIND, b always -1 */
typedef void (*ReportRegionEndFn)(uint32_t kind, int32_t b, uint32_t user1, uint32_t user2);
/* kind: a kProperty value; v1 to v3 as the kind says */
typedef void (*ReportPropertyFn)(int32_t kind, int32_t v1, int32_t v2, int32_t v3, uint32_t user1,
                                 uint32_t user2);

/* The kind of every region (running heads and feet, inline regions). */
#define MSF_REGION_KIND 0xA00A0000u

/* ReportSpecialChar codes */
enum { kSpecialCharTab = 1, kSpecialCharSoftHyphen = 3, kSpecialCharHardHyphen = 6 };

/* ReportBreak codes */
enum { kBreakParagraph = 1, kBreakDocument = 2 };

/* ReportProperty kinds */
enum {
    kPropertyAttribute = 8,  /* v1 a kAttribute code, v2 1 on / 0 off */
    kPropertyAlignment = 12, /* v1 a kAlignment code */
    kPropertyIndents = 13,   /* v1 left indent x 144, v3 first indent x 144 (twips) */
    kPropertyTabsBegin = 21, /* opens a list of ReportTabStop calls */
    kPropertyTabsEnd = 23    /* closes it */
};

/* kPropertyAttribute codes: the nine character attributes */
enum {
    kAttributeBold = 2,
    kAttributeItalic = 3,
    kAttributeUnderline = 4,
    kAttributeDoubleUnderline = 5,
    kAttributeDottedUnderline = 6,
    kAttributeSubscript = 10,
    kAttributeSuperscript = 11,
    kAttributeStrikeOut = 12,
    kAttributeWordUnderline = 13 /* words underlined, not the spaces between */
};

/* kPropertyAlignment codes */
enum { kAlignmentLeft = 1, kAlignmentRight = 2, kAlignmentCentre = 3, kAlignmentJustified = 4 };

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
    kEntryDoSpecial = 18,
    kEntryTableSize = 36
};

/* Size of the block that VwGetData writes and VwSetData reads. */
#define MSF_SAVE_BLOCK_SIZE 292

/* VwGetInfo codes and what each writes to out */
enum {
    kInfoSaveBlockSize = 1, /* 16-bit MSF_SAVE_BLOCK_SIZE */
    kInfoStateSize = 2,     /* 16-bit 4764: the instance's bytes before its routines */
    kInfoCode3 = 3,         /* 16-bit 0 */
    kInfoCode4 = 4,         /* 16-bit 400 */
    kInfoCode5 = 5,         /* 16-bit 440 */
    kInfoFileTypeCount = 6, /* 16-bit 2 */
    kInfoFileTypes = 7,     /* two 16-bit ids, 1044 then 1045: 4 bytes */
    kInfoBuildDate = 8,     /* 12 bytes, "Jun  3 2015" and a NUL */
    kInfoBuildTime = 9,     /* 9 bytes, "03:38:07" and a NUL */
    kInfoCode10 = 10,       /* 16-bit 0 */
    kInfoCode11 = 11,       /* 16-bit 0 */
    kInfoSignature = 12,    /* 32-bit 0x12345678 */
    kInfoCode13 = 13        /* 32-bit 0 */
};

/* ---- Entry points ------------------------------------------------------------ */

/* Fills the host's entry table (kEntryTableSize places): entries 34 and 35
 * are always set to null, the rest by count thresholds (18 entries, then 19,
 * 23, 30). With count 0 only 34 and 35 are written. */
MSF_EXPORT void VwGetRtns(VwRoutine* table, uint16_t count);

/* A fresh zero-filled instance, or null when no memory could be had. */
MSF_EXPORT FilterInstance* VwAllocProc(void);
MSF_EXPORT void VwFreeProc(FilterInstance* instance);

/* Creates the reader over io (which must outlive it) and stores its handle
 * through readerOut: null when no memory could be had. Resets every output
 * routine to SODummy either way. */
MSF_EXPORT void VwLocalUp(HostIo* io, ByteReader** readerOut, FilterInstance* instance);
/* Frees the reader and stores the HostIo it wrapped through ioOut, which may
 * be null. A null reader does nothing. */
MSF_EXPORT void VwLocalDown(ByteReader* reader, HostIo** ioOut);

/* Registers one output routine; ids outside 1..kOutputRoutineMaxId, 119 and
 * 120 are ignored, a null routine stands for SODummy. */
MSF_EXPORT void VwSetSoRtn(int16_t id, VwRoutine routine, FilterInstance* instance);
/* The two values passed last to every output routine. */
MSF_EXPORT void VwSetUser(uint32_t user1, uint32_t user2, FilterInstance* instance);

/* Fills info (which may be null) and gives the state its start values; reads
 * nothing. reader, hostValue1 and hostValue2 are never consulted. Returns 0. */
MSF_EXPORT int16_t VwStreamOpen(ByteReader* reader, void* hostValue1, void* hostValue2,
                                FilterInfo* info, FilterInstance* instance);
/* The two entry points that report, VwStreamSection and VwStreamRead, return
 * -1 without a call when VwLocalUp has not yet filled the instance's routine
 * places (a fresh instance holds null places, which they would otherwise call).
 * An instance or reader used after VwFreeProc or VwLocalDown is not detected:
 * that stays the host's fault, as with any C interface. */
/* Reports the section start; returns 0. */
MSF_EXPORT int16_t VwStreamSection(ByteReader* reader, FilterInstance* instance);
/* One chunk: 0 at an accepted paragraph break or the document end among
 * control lines, -1 where the data ended in text or the reader is null. */
MSF_EXPORT int16_t VwStreamRead(ByteReader* reader, FilterInstance* instance);
/* Marks the reader's place in the save block; 0, or -1 for a null reader. */
MSF_EXPORT int16_t VwStreamTell(ByteReader* reader, FilterInstance* instance);
/* Returns to the place of the restored block: 0, or -1 when the data ended
 * while definitions were re-read or the reader is null. */
MSF_EXPORT int16_t VwStreamSeek(ByteReader* reader, FilterInstance* instance);

/* Copy MSF_SAVE_BLOCK_SIZE bytes out of and into the instance. */
MSF_EXPORT void VwGetData(void* destination, FilterInstance* instance);
MSF_EXPORT void VwSetData(const void* source, FilterInstance* instance);

/* For a kInfo code: writes the answer to out, sized as the code says, and
 * returns 1. Any other code: returns 0 and writes nothing. */
MSF_EXPORT int32_t VwGetInfo(void* out, uint16_t code);

/* Does nothing; returns 0. */
MSF_EXPORT int16_t VwDoSpecial(void);

/* The do-nothing routine; also exported as VwStreamClose, VwStreamReadRecord,
 * VwGetSectionDataFunc and VwSetSectionDataFunc. Answers 0 wherever a result
 * is read from it. */
MSF_EXPORT int32_t SODummy(void);

/* ---- Provided by the host (optional, resolved weakly) ---------------------- */

/* The host's option store. Returns 0 when the option was read into result;
 * option MSF_OPTION_BUFFER_KB holds the reader's buffer size in kilobytes
 * as a 32-bit word (0 or 4 GiB and more: the default, 2). */
int32_t UTGetGlobalOption(int32_t option, void* result, uint32_t* resultSize);

#define MSF_OPTION_BUFFER_KB 112

#ifdef __cplusplus
}
#endif

#endif

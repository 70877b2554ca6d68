/* The smallest host, built from an installed tree as another project would
 * build it: the header found through the .pc file, the filter loaded from its
 * plugin folder. Prints the filter's build date and time, then the document's
 * text.
 *
 *   pc_host PLUGINDIR FILE     exit status 0 when the document was read */
#include <dlfcn.h>
#include <manuscript_filter.h>
#include <stdio.h>
#include <string.h>

/* The host's I/O object: the routines first, then the file. */
typedef struct {
    /* This member must stay first: the routines below receive a HostIo* and cast it back to
       FileIo*, which is valid only because a struct and its first member share an address. */
    HostIo row;
    FILE* file;
} FileIo;

/* Running out of data is not an error here: fread then delivers fewer bytes than asked, down to 0,
   and the result is still 0. Only a stream error gives 1. */
static int32_t Read(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
    FILE* file = ((FileIo*)io)->file;
    *delivered = (uint32_t)fread(buffer, 1, capacity, file);
    return ferror(file) ? 1 : 0;
}

static int32_t Seek(HostIo* io, int32_t origin, uint32_t offset) {
    (void)origin;
    return fseek(((FileIo*)io)->file, (long)offset, SEEK_SET) == 0 ? 0 : 1;
}

static int32_t Tell(HostIo* io, uint32_t* offset) {
    *offset = (uint32_t)ftell(((FileIo*)io)->file);
    return 0;
}

static int32_t GetInfo(HostIo* io, int32_t query, void* out) {
    (void)io, (void)query, (void)out;
    return 1; /* 32-bit positioning only */
}

/* Set by Break when the document's end is reported. It stops the read loop in main and decides the
   exit status. */
static int g_ended;

static void Char(uint16_t code, uint32_t user1, uint32_t user2) {
    (void)user1, (void)user2;
    putchar(code);
}

static void SpecialChar(uint16_t code, uint32_t user1, uint32_t user2) {
    (void)user1, (void)user2;
    if (code == kSpecialCharTab) putchar('\t');
    if (code == kSpecialCharHardHyphen) putchar('-');
}

/* Only paragraph and document ends have an effect; other codes pass silently. The answer is 0 for
   every break, as from QuietBreakGoOn in bench/filter_host.cpp. */
static int16_t Break(uint16_t code, uint16_t second, uint32_t user1, uint32_t user2) {
    (void)second, (void)user1, (void)user2;
    if (code == kBreakParagraph) putchar('\n');
    if (code == kBreakDocument) g_ended = 1;
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: pc_host PLUGINDIR FILE\n");
        return 2;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/libmanuscript_filter.so", argv[1]);
    /* RTLD_NOW resolves every symbol at load time, so an incomplete library fails here, where
       dlerror can explain it, and not at a later call. */
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "pc_host: %s\n", dlerror());
        return 1;
    }
    void (*getRtns)(VwRoutine*, uint16_t) =
        (void (*)(VwRoutine*, uint16_t))dlsym(library, "VwGetRtns");
    if (getRtns == NULL) {
        fprintf(stderr, "pc_host: no VwGetRtns in %s\n", path);
        return 1;
    }
    VwRoutine table[kEntryTableSize] = {0};
    getRtns(table, kEntryTableSize);
    /* The table holds every entry under one generic pointer type. Each must be cast back to its
       real signature before it is called, since a call through the wrong type is undefined. */
    int32_t (*getInfo)(void*, uint16_t) = (int32_t(*)(void*, uint16_t))table[kEntryGetInfo];
    FilterInstance* (*allocProc)(void) = (FilterInstance * (*)(void)) table[kEntryAllocProc];
    void (*freeProc)(FilterInstance*) = (void (*)(FilterInstance*))table[kEntryFreeProc];
    void (*localUp)(HostIo*, ByteReader**, FilterInstance*) =
        (void (*)(HostIo*, ByteReader**, FilterInstance*))table[kEntryLocalUp];
    void (*localDown)(ByteReader*, HostIo**) =
        (void (*)(ByteReader*, HostIo**))table[kEntryLocalDown];
    void (*setSoRtn)(int16_t, VwRoutine, FilterInstance*) =
        (void (*)(int16_t, VwRoutine, FilterInstance*))table[kEntrySetSoRtn];
    int16_t (*streamOpen)(ByteReader*, void*, void*, FilterInfo*, FilterInstance*) = (int16_t(*)(
        ByteReader*, void*, void*, FilterInfo*, FilterInstance*))table[kEntryStreamOpen];
    int16_t (*streamSection)(ByteReader*, FilterInstance*) =
        (int16_t(*)(ByteReader*, FilterInstance*))table[kEntryStreamSection];
    int16_t (*streamRead)(ByteReader*, FilterInstance*) =
        (int16_t(*)(ByteReader*, FilterInstance*))table[kEntryStreamRead];

    /* The sizes fit strings in the form of __DATE__ (11 characters and a NUL) and __TIME__ (8 and
       a NUL). The second argument of getInfo selects the item and is not a buffer size, though for
       the time both are 9. */
    char date[12], time[9];
    if (getInfo(date, 8) != 1 || getInfo(time, 9) != 1) {
        fprintf(stderr, "pc_host: no build date or time\n");
        return 1;
    }
    printf("built %s %s\n", date, time);

    /* The {0} nulls the whole routine row before the four routines are filled in. Binary mode
       keeps file offsets equal to byte counts. */
    FileIo io = {{0}, fopen(argv[2], "rb")};
    if (io.file == NULL) {
        perror(argv[2]);
        return 1;
    }
    io.row.read = Read;
    io.row.seek = Seek;
    io.row.tell = Tell;
    io.row.getInfo = GetInfo;

    FilterInstance* instance = allocProc();
    ByteReader* reader = NULL;
    localUp(&io.row, &reader, instance);
    if (reader == NULL) {
        fprintf(stderr, "pc_host: the filter could not create its reader\n");
        return 1;
    }
    /* The output routines go in before streamOpen, so they are in place for whatever the later
       calls report. */
    setSoRtn(kReportChar, (VwRoutine)Char, instance);
    setSoRtn(kReportSpecialChar, (VwRoutine)SpecialChar, instance);
    setSoRtn(kReportBreak, (VwRoutine)Break, instance);
    FilterInfo info;
    memset(&info, 0, sizeof info);
    streamOpen(reader, NULL, NULL, &info, instance);
    streamSection(reader, instance);
    /* Reads until the document ends, or the data does. */
    for (int reads = 0; !g_ended && reads < 100000; ++reads)
        if (streamRead(reader, instance) != 0) break;
    /* Teardown runs against the order of setup. The file stays open until the reader is down, and
       the library is unloaded last because the entry pointers lead into it. */
    HostIo* back = NULL;
    localDown(reader, &back);
    freeProc(instance);
    fclose(io.file);
    dlclose(library);
    /* This goes to stderr, so stdout carries only the build line and the text. */
    fprintf(stderr, "pc_host: read %s (%s)\n", argv[2], info.typeName);
    /* Data that runs out, or the limit of 100000 reads, without a reported document end gives 1. */
    return g_ended ? 0 : 1;
}

// The filter as a host sees it: the library loaded at run time, VwGetRtns the
// one symbol looked up, every other entry point called through the entry table.
// The instance layout of interface/filter_instance.h is read where a test
// damages a record or checks the fields of the save block.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "host/driver/filter_entries.h"
#include "host/driver/trace_lines.h"
#include "interface/filter_instance.h"
#include "scripted_host_io.h"

using manuscript::SaveBlock;
using spine::ScriptedHost;

namespace {

using Api = driver::FilterEntries;

void* g_library = nullptr;
decltype(&VwGetRtns) g_getRtns = nullptr;
Api g_api{};

template <typename Fn>
VwRoutine Routine(Fn fn) {
    return reinterpret_cast<VwRoutine>(fn);
}

namespace trace_line = driver::trace_line;

// What the host's output routines were told, in order, each call as its trace
// line; one that lacked the user values of g_user ends in " !user".
std::vector<std::string> g_reports;
uint32_t g_user[2] = {0, 0};  // what VwSetUser was given; 0 and 0 when not called

void Record(std::string line, uint32_t user1, uint32_t user2) {
    const bool userOk = user1 == g_user[0] && user2 == g_user[1];
    g_reports.push_back(trace_line::MarkUser(std::move(line), userOk));
}

// Of two registrations, the one that heard the call ("A: " or "B: ") before
// its line.
template <char Tag>
void RecordSectionStart(int32_t a, int32_t b, int32_t c, uint32_t user1, uint32_t user2) {
    Record(std::string(1, Tag) + ": " + trace_line::SectionStart(a, b, c), user1, user2);
}

template <char Tag>
void RecordTabStop(const TabStopRecord* tab, uint32_t user1, uint32_t user2) {
    Record(std::string(1, Tag) + ": " + trace_line::TabStop(*tab), user1, user2);
}

class EntryPointsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (g_library != nullptr) return;
        g_library = dlopen(MSF_FILTER, RTLD_NOW | RTLD_LOCAL);
        if (g_library == nullptr) return;
        g_getRtns = reinterpret_cast<decltype(&VwGetRtns)>(dlsym(g_library, "VwGetRtns"));
        if (g_getRtns == nullptr) return;
        VwRoutine table[kEntryTableSize] = {};
        g_getRtns(table, kEntryTableSize);
        g_api = driver::TypedEntries(table);
    }
    void SetUp() override {
        ASSERT_NE(g_library, nullptr) << dlerror();
        ASSERT_NE(g_getRtns, nullptr);
        g_reports.clear();
        g_user[0] = g_user[1] = 0;
    }
};

// One document as the host drives it: instance, reader, and their release.
struct Session {
    explicit Session(std::string document = "") : host(std::move(document)) {
        instance = g_api.allocProc();
        g_api.localUp(host.io(), &reader, instance);
    }
    ~Session() {
        HostIo* handedBack = nullptr;
        g_api.localDown(reader, &handedBack);
        EXPECT_EQ(handedBack, host.io());
        g_api.freeProc(instance);
    }
    SaveBlock Saved() const {
        SaveBlock block;
        g_api.getData(&block, instance);
        return block;
    }
    std::vector<unsigned char> Bytes() const {
        auto* first = reinterpret_cast<const unsigned char*>(instance);
        return {first, first + sizeof(FilterInstance)};
    }

    ScriptedHost host;
    ByteReader* reader = nullptr;
    FilterInstance* instance = nullptr;
};

// ---- VwGetRtns ---------------------------------------------------------------

// The entry's symbol in the library; the five names of the do-nothing routine
// read as "SODummy".
std::string SymbolOf(VwRoutine routine) {
    if (routine == nullptr) return "null";
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(routine), &info) == 0 || info.dli_sname == nullptr)
        return "unknown";
    if (std::string(info.dli_fname).find("libmanuscript_filter") == std::string::npos)
        return "outside the library";
    for (const char* alias :
         {"VwStreamClose", "VwStreamReadRecord", "VwGetSectionDataFunc", "VwSetSectionDataFunc"})
        if (std::strcmp(info.dli_sname, alias) == 0) return "SODummy";
    return info.dli_sname;
}

TEST_F(EntryPointsTest, GetRtnsFillsEntriesByCountThresholds) {
    const char* const kFirst18[18] = {
        "VwStreamOpen", "VwStreamSection", "VwStreamRead", "VwStreamTell",
        "VwStreamSeek", "VwGetInfo",       "VwGetData",    "VwSetData",
        "VwLocalUp",    "VwLocalDown",     "VwAllocProc",  "VwFreeProc",
        "VwSetUser",    "VwSetSoRtn",      "SODummy",      "null",
        "null",         "SODummy"};
    const VwRoutine marker = reinterpret_cast<VwRoutine>(uintptr_t(0x5A5A5A5A));
    constexpr int kTableWithSlack = kEntryTableSize + 4;  // nothing may land past 35

    for (uint16_t count : {0, 1, 18, 19, 22, 23, 29, 30, 36, 65535}) {
        SCOPED_TRACE("count " + std::to_string(count));
        VwRoutine table[kTableWithSlack];
        for (VwRoutine& entry : table) entry = marker;
        g_getRtns(table, count);
        for (int i = 0; i < kTableWithSlack; ++i) {
            std::string expected = "marker";
            if (i == 34 || i == 35)
                expected = "null";
            else if (count == 0 || i >= kEntryTableSize)
                expected = "marker";
            else if (i < 18)
                expected = kFirst18[i];
            else if (i == 18 && count >= 19)
                expected = "VwDoSpecial";
            else if (i >= 19 && i <= 22 && count >= 23)
                expected = "null";
            else if (i >= 23 && i <= 33 && count >= 30)
                expected = "null";
            std::string actual = table[i] == marker ? "marker" : SymbolOf(table[i]);
            EXPECT_EQ(actual, expected) << "entry " << i;
        }
    }
}

TEST_F(EntryPointsTest, DoSpecialAnswersZero) {
    EXPECT_EQ(g_api.doSpecial(), 0);
}

// ---- VwGetInfo ---------------------------------------------------------------

std::vector<uint8_t> Words16(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> bytes(2 * values.size());
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}
std::vector<uint8_t> Word32(uint32_t value) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

constexpr uint8_t kUntouched = 0xCD;

TEST_F(EntryPointsTest, GetInfoAnswersCodes1To13AndWritesNothingMore) {
    struct Case {
        uint16_t code;
        std::vector<uint8_t> answer;
    };
    const Case cases[] = {
        {1, Words16({292})},        {2, Words16({4764})}, {3, Words16({0})},
        {4, Words16({400})},        {5, Words16({440})},  {6, Words16({2})},
        {7, Words16({1044, 1045})}, {10, Words16({0})},   {11, Words16({0})},
        {12, Word32(0x12345678)},   {13, Word32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        uint8_t out[32];
        std::memset(out, kUntouched, sizeof out);
        EXPECT_EQ(g_api.getInfo(out, c.code), 1);
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.answer.size()), c.answer);
        for (size_t i = c.answer.size(); i < sizeof out; ++i)
            EXPECT_EQ(out[i], kUntouched) << "byte " << i;
    }
}

TEST_F(EntryPointsTest, GetInfoGivesBuildDateAndTime) {
    struct Case {
        uint16_t code;
        const char* form;
        size_t length;
    };
    const Case cases[] = {
        {8, "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ( [1-9]|[12][0-9]|3[01]) [0-9]{4}",
         11},
        {9, "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        char out[32];
        std::memset(out, kUntouched, sizeof out);
        EXPECT_EQ(g_api.getInfo(out, c.code), 1);
        EXPECT_TRUE(std::regex_match(std::string(out, c.length), std::regex(c.form)))
            << std::string(out, c.length);
        EXPECT_EQ(out[c.length], '\0');
        EXPECT_EQ(uint8_t(out[c.length + 1]), kUntouched);
    }
}

TEST_F(EntryPointsTest, GetInfoOutsideCodes1To13AnswersNothing) {
    for (uint16_t code : {0, 14, 255, 65535}) {
        uint8_t out[32];
        std::memset(out, kUntouched, sizeof out);
        EXPECT_EQ(g_api.getInfo(out, code), 0) << "code " << code;
        for (uint8_t byte : out) EXPECT_EQ(byte, kUntouched) << "code " << code;
    }
}

// ---- Output routine registration ------------------------------------------------

TEST_F(EntryPointsTest, SectionStartCarriesTheUserValues) {
    Session s;
    g_api.setSoRtn(kReportSectionStart, Routine(&RecordSectionStart<'A'>), s.instance);
    g_api.setUser(0x11111111, 0xFFFFFFFE, s.instance);
    g_user[0] = 0x11111111;
    g_user[1] = 0xFFFFFFFE;
    EXPECT_EQ(g_api.streamSection(s.reader, s.instance), 0);
    EXPECT_EQ(g_reports, std::vector<std::string>{"A: ReportSectionStart 0 0 0"});
}

TEST_F(EntryPointsTest, SetSoRtnIgnoresIdsWithoutAPlace) {
    Session s;
    g_api.setSoRtn(kReportSectionStart, Routine(&RecordSectionStart<'A'>), s.instance);
    const std::vector<unsigned char> before = s.Bytes();
    for (int16_t id : {0, 146, -1, -32768, 32767, 119, 120}) {
        g_api.setSoRtn(id, Routine(&RecordSectionStart<'B'>), s.instance);
        EXPECT_EQ(s.Bytes(), before) << "id " << id;
    }
    g_api.streamSection(s.reader, s.instance);
    EXPECT_EQ(g_reports, std::vector<std::string>{"A: ReportSectionStart 0 0 0"});
}

TEST_F(EntryPointsTest, NullOrMissingRoutineDoesNothing) {
    Session s;
    EXPECT_EQ(g_api.streamSection(s.reader, s.instance), 0);  // never registered
    g_api.setSoRtn(kReportSectionStart, Routine(&RecordSectionStart<'A'>), s.instance);
    g_api.setSoRtn(kReportSectionStart, nullptr, s.instance);
    EXPECT_EQ(g_api.streamSection(s.reader, s.instance), 0);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(EntryPointsTest, LocalUpDropsEarlierRegistrations) {
    ScriptedHost host("");
    FilterInstance* instance = g_api.allocProc();
    ByteReader* reader = nullptr;

    g_api.setSoRtn(kReportSectionStart, Routine(&RecordSectionStart<'A'>), instance);
    g_api.localUp(host.io(), &reader, instance);
    g_api.streamSection(reader, instance);
    EXPECT_TRUE(g_reports.empty()) << "registered before the first VwLocalUp";

    g_api.setSoRtn(kReportSectionStart, Routine(&RecordSectionStart<'A'>), instance);
    HostIo* handedBack = nullptr;
    g_api.localDown(reader, &handedBack);
    g_api.localUp(host.io(), &reader, instance);
    g_api.streamSection(reader, instance);
    EXPECT_TRUE(g_reports.empty()) << "registered before a second VwLocalUp";

    g_api.localDown(reader, &handedBack);
    g_api.freeProc(instance);
}

// Before VwLocalUp the routine places are null; the entry points that report
// refuse to run rather than call them, even when a few were registered.
TEST_F(EntryPointsTest, ReportingEntryPointsBeforeLocalUpReturnMinusOne) {
    Session other("*B\r\nTHi");  // a reader to hand over
    FilterInstance* instance = g_api.allocProc();
    EXPECT_EQ(g_api.streamSection(other.reader, instance), -1);
    g_api.setSoRtn(kReportSectionStart, Routine(&RecordSectionStart<'A'>), instance);
    EXPECT_EQ(g_api.streamSection(other.reader, instance), -1);
    EXPECT_EQ(g_api.streamOpen(other.reader, nullptr, nullptr, nullptr, instance), 0);
    EXPECT_EQ(g_api.streamRead(other.reader, instance), -1);
    EXPECT_TRUE(g_reports.empty());
    g_api.freeProc(instance);
}

// The first chunk of any document reports one tab stop, to whichever of ids
// 4 and 121 was registered last.
TEST_F(EntryPointsTest, TabStopsGoToTheLaterOfIds4And121) {
    struct Case {
        const char* name;
        std::vector<int16_t> order;  // A is registered under the first id, B the second
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"4 then 121", {kReportTabStop, kReportTabStopAlias}, {"B: ReportTabStop 1 0 0 720"}},
        {"121 then 4", {kReportTabStopAlias, kReportTabStop}, {"B: ReportTabStop 1 0 0 720"}},
        {"121 alone", {kReportTabStopAlias}, {"A: ReportTabStop 1 0 0 720"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_reports.clear();
        Session s("*R2\r\n*B\r\n");
        const VwRoutine recorders[] = {Routine(&RecordTabStop<'A'>), Routine(&RecordTabStop<'B'>)};
        for (size_t i = 0; i < c.order.size(); ++i)
            g_api.setSoRtn(c.order[i], recorders[i], s.instance);
        g_api.streamOpen(s.reader, nullptr, nullptr, nullptr, s.instance);
        g_api.streamRead(s.reader, s.instance);
        EXPECT_EQ(g_reports, c.reports);
    }
}

// Without the host's utility library in the process, option 112 cannot be
// read and the reader buffers 2 KB.
TEST_F(EntryPointsTest, WithoutTheOptionStoreTheReaderReadsTwoKilobytes) {
    Session s("*R2\r\n*B\r\n");
    g_api.streamOpen(s.reader, nullptr, nullptr, nullptr, s.instance);
    g_api.streamRead(s.reader, s.instance);
    ASSERT_FALSE(s.host.calls.empty());
    EXPECT_NE(std::find(s.host.calls.begin(), s.host.calls.end(), "read 2048"), s.host.calls.end());
}

// ---- VwStreamOpen and the start values --------------------------------------------

TEST_F(EntryPointsTest, StreamOpenFillsTheFilterInfo) {
    Session s;
    FilterInfo info;
    std::memset(&info, kUntouched, sizeof info);
    // The two host values are not consulted; 1045 stands for the second type.
    void* const type = reinterpret_cast<void*>(uintptr_t(1045));
    EXPECT_EQ(g_api.streamOpen(s.reader, type, type, &info, s.instance), 0);
    EXPECT_EQ(info.word0, 120u);
    EXPECT_EQ(info.word1, 0x00010100u);
    for (uint8_t byte : info.unused) EXPECT_EQ(byte, kUntouched);
    EXPECT_STREQ(info.typeName, "Lotus Manuscript 1");
    for (size_t i = 19; i < sizeof info.typeName; ++i)
        EXPECT_EQ(uint8_t(info.typeName[i]), kUntouched) << "name byte " << i;
}

TEST_F(EntryPointsTest, StreamOpenWithoutInfoStillStartsTheState) {
    Session s;
    EXPECT_EQ(g_api.streamOpen(s.reader, nullptr, nullptr, nullptr, s.instance), 0);
    EXPECT_EQ(s.Saved().charHeight, 24);
}

void RecordProperty(int32_t kind, int32_t v1, int32_t v2, int32_t v3, uint32_t u1, uint32_t u2) {
    Record(trace_line::Property(kind, v1, v2, v3), u1, u2);
}
void RecordLineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d, uint32_t u1, uint32_t u2) {
    Record(trace_line::LineSpacing(a, spacing, c, d), u1, u2);
}
void RecordTab(const TabStopRecord* tab, uint32_t u1, uint32_t u2) {
    Record(trace_line::TabStop(*tab), u1, u2);
}
void RecordCharHeight(uint16_t height, uint32_t u1, uint32_t u2) {
    Record(trace_line::CharHeight(height), u1, u2);
}
int16_t RecordBreak(uint16_t code, uint16_t second, uint32_t u1, uint32_t u2) {
    Record(trace_line::Break(code, second, 0), u1, u2);
    return 0;
}

// What the first VwStreamRead of an empty document tells the host: the start
// state as the chunk start reports it, then the document end.
std::vector<std::string> FirstChunk(Session& s) {
    g_api.setSoRtn(kReportProperty, Routine(&RecordProperty), s.instance);
    g_api.setSoRtn(kReportLineSpacing, Routine(&RecordLineSpacing), s.instance);
    g_api.setSoRtn(kReportTabStop, Routine(&RecordTab), s.instance);
    g_api.setSoRtn(kReportCharHeight, Routine(&RecordCharHeight), s.instance);
    g_api.setSoRtn(kReportBreak, Routine(&RecordBreak), s.instance);
    g_reports.clear();
    EXPECT_EQ(g_api.streamRead(s.reader, s.instance), 0);
    return g_reports;
}

// No attribute on; alignment code 1, line spacing 240 and one plain tab stop
// at 720 (5 units), each reported because it differs from what the host was
// last told; character height 24.
const std::vector<std::string> kStartChunk = {
    "ReportProperty 12 1 0 0", "ReportLineSpacing 3 240 0 0", "ReportProperty 21 0 0 0",
    "ReportTabStop 1 0 0 720", "ReportProperty 23 0 0 0",     "ReportCharHeight 24",
    "ReportBreak 2 0"};

TEST_F(EntryPointsTest, StreamOpenSetsTheStartValues) {
    Session s;
    g_api.streamOpen(s.reader, nullptr, nullptr, nullptr, s.instance);
    // The persisted fields that the host's returns rely on: no mark yet, and
    // no definitions to read again (a return reads nothing).
    EXPECT_EQ(s.Saved().resumeOffset, 0);
    EXPECT_EQ(s.Saved().bDefOffset, -1);
    EXPECT_EQ(s.Saved().cDefOffset, -1);
    EXPECT_EQ(FirstChunk(s), kStartChunk);
    s.host.calls.clear();
    EXPECT_EQ(g_api.streamSeek(s.reader, s.instance), 0);
    EXPECT_EQ(s.host.calls, std::vector<std::string>{"seek 0 0"});
}

// A second open starts the state afresh but keeps regionTrigger, the routines
// and the user values.
TEST_F(EntryPointsTest, SecondStreamOpenKeepsTriggerRoutinesAndUserValues) {
    Session fresh;
    g_api.streamOpen(fresh.reader, nullptr, nullptr, nullptr, fresh.instance);
    SaveBlock expected = fresh.Saved();
    expected.regionTrigger = 16;

    Session s;
    g_api.setSoRtn(kReportSectionStart, Routine(&RecordSectionStart<'A'>), s.instance);
    g_api.setUser(5, 6, s.instance);
    g_user[0] = 5;
    g_user[1] = 6;
    g_api.streamOpen(s.reader, nullptr, nullptr, nullptr, s.instance);

    // As if a document had been read: every state byte changed, trigger 16.
    unsigned char used[MSF_SAVE_BLOCK_SIZE];
    std::memset(used, 0x5A, sizeof used);
    uint16_t trigger = 16;
    std::memcpy(used + offsetof(SaveBlock, regionTrigger), &trigger, sizeof trigger);
    g_api.setData(used, s.instance);
    std::memset(&s.instance->state, 0x5A, sizeof s.instance->state);
    const std::vector<unsigned char> before = s.Bytes();

    EXPECT_EQ(g_api.streamOpen(s.reader, nullptr, nullptr, nullptr, s.instance), 0);
    const SaveBlock after = s.Saved();
    std::memcpy(expected.unused, after.unused, sizeof expected.unused);  // bytes of no meaning
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
    const std::vector<unsigned char> bytes = s.Bytes();
    const size_t registrations = offsetof(FilterInstance, routines);
    EXPECT_TRUE(
        std::equal(before.begin() + registrations, before.end(), bytes.begin() + registrations));
    g_api.streamSection(s.reader, s.instance);
    EXPECT_EQ(g_reports, std::vector<std::string>{"A: ReportSectionStart 0 0 0"});
    // The reading state, which no entry point shows, starts afresh too: the
    // host hears the start state.
    EXPECT_EQ(FirstChunk(s), kStartChunk);
}

// ---- VwGetData and VwSetData ----------------------------------------------------------

TEST_F(EntryPointsTest, GetDataCopiesExactlyTheSaveBlock) {
    Session s;
    g_api.streamOpen(s.reader, nullptr, nullptr, nullptr, s.instance);
    unsigned char out[MSF_SAVE_BLOCK_SIZE + 8];
    std::memset(out, kUntouched, sizeof out);
    g_api.getData(out, s.instance);
    EXPECT_EQ(std::memcmp(out, s.instance, MSF_SAVE_BLOCK_SIZE), 0);
    for (size_t i = MSF_SAVE_BLOCK_SIZE; i < sizeof out; ++i) EXPECT_EQ(out[i], kUntouched);
}

TEST_F(EntryPointsTest, SetDataReplacesOnlyTheSaveBlock) {
    Session s;
    g_api.streamOpen(s.reader, nullptr, nullptr, nullptr, s.instance);
    const std::vector<unsigned char> before = s.Bytes();
    unsigned char block[MSF_SAVE_BLOCK_SIZE];
    for (size_t i = 0; i < sizeof block; ++i) block[i] = uint8_t(i * 7 + 1);

    g_api.setData(block, s.instance);
    unsigned char copy[MSF_SAVE_BLOCK_SIZE];
    g_api.getData(copy, s.instance);
    EXPECT_EQ(std::memcmp(copy, block, sizeof block), 0);
    const std::vector<unsigned char> after = s.Bytes();
    EXPECT_TRUE(std::equal(before.begin() + MSF_SAVE_BLOCK_SIZE, before.end(),
                           after.begin() + MSF_SAVE_BLOCK_SIZE));
}

TEST_F(EntryPointsTest, GetDataThenSetDataLeavesTheInstanceUnchanged) {
    Session s;
    g_api.streamOpen(s.reader, nullptr, nullptr, nullptr, s.instance);
    const std::vector<unsigned char> before = s.Bytes();
    unsigned char block[MSF_SAVE_BLOCK_SIZE];
    g_api.getData(block, s.instance);
    g_api.setData(block, s.instance);
    EXPECT_EQ(s.Bytes(), before);
}

// ---- VwAllocProc and VwFreeProc ---------------------------------------------------

TEST_F(EntryPointsTest, AllocProcGivesAZeroFilledInstanceThatKnowsItself) {
    // Leave a dirty block of the instance's size for the allocator to hand out.
    void* dirty = std::malloc(sizeof(FilterInstance));
    std::memset(dirty, 0xFF, sizeof(FilterInstance));
    asm volatile("" : : "r"(dirty) : "memory");  // keep the compiler from dropping the fill
    std::free(dirty);

    FilterInstance* instance = g_api.allocProc();
    ASSERT_NE(instance, nullptr);
    unsigned char block[MSF_SAVE_BLOCK_SIZE];
    std::memset(block, kUntouched, sizeof block);
    g_api.getData(block, instance);
    for (unsigned char byte : block) ASSERT_EQ(byte, 0);
    auto* bytes = reinterpret_cast<const unsigned char*>(instance);
    for (size_t i = 0; i < offsetof(FilterInstance, self); ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(instance->self, instance);
    g_api.freeProc(instance);
}

#if defined(__SANITIZE_ADDRESS__)
#define SPINE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPINE_ASAN 1
#endif
#endif

// Bytes in use on the process heap. Under the address sanitizer the heap is
// its own, and its checks catch a wrong or missing free instead.
size_t HeapInUse() {
#ifdef SPINE_ASAN
    return 0;
#else
    return mallinfo2().uordblks;
#endif
}

// VwFreeProc frees the block that self names, and nothing when self is null.
TEST_F(EntryPointsTest, FreeProcFreesThroughSelf) {
    constexpr size_t kDecoySize = 64 * 1024;  // large enough to skip the allocator's caches
    FilterInstance* instance = g_api.allocProc();
    ASSERT_NE(instance, nullptr);

    instance->self = nullptr;
    size_t inUse = HeapInUse();
    g_api.freeProc(instance);
    EXPECT_EQ(HeapInUse(), inUse) << "freed with self null";

    instance->self = static_cast<FilterInstance*>(std::malloc(kDecoySize));
    inUse = HeapInUse();
    g_api.freeProc(instance);
#ifndef SPINE_ASAN
    EXPECT_LE(HeapInUse() + kDecoySize, inUse) << "the block that self names was not freed";
#endif
    std::free(instance);  // still ours: only the decoy was freed
}

}  // namespace

#include "fuzz/fuzz_host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "host/filter_entries.h"

namespace fuzz {
namespace {

// ---- The entry table, typed ----------------------------------------------------

using Api = host::FilterEntries;

const Api& TheApi() {
    static const Api api = [] {
        VwRoutine table[kEntryTableSize] = {};
        VwGetRtns(table, kEntryTableSize);
        if (!host::HasEveryStreamEntry(table))
            Fail("VwGetRtns left one of the entries 0 to 13 null");
        return host::TypedEntries(table);
    }();
    return api;
}

constexpr uint32_t kUser1 = 0x5EED0001;
constexpr uint32_t kUser2 = 0x5EED0002;
constexpr int kTabListSize = 50;
constexpr uint32_t kEmptyRefillLimit = 1024;

// With MSF_FUZZ_VERBOSE set in the environment every host I/O call that
// moves data or the position is printed, for reading a finding.
const bool g_verbose = std::getenv("MSF_FUZZ_VERBOSE") != nullptr;

__attribute__((format(printf, 1, 2))) void Show(const char* format, ...) {
    if (!g_verbose) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

// Option 112, as the current input sets it.
std::optional<uint32_t> g_bufferKb;
Host* g_current = nullptr;

std::string Join(const char* name, std::initializer_list<int64_t> values) {
    std::string line = name;
    for (int64_t v : values) line += " " + std::to_string(v);
    return line;
}

void Expect(bool holds, const char* name, std::initializer_list<int64_t> values, const char* why) {
    if (!holds) Fail(Join(name, values) + ": " + why);
}

// ---- The output routines --------------------------------------------------------

void OnChar(uint16_t code, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    Expect(code <= 0xFF, "ReportChar", {code}, "not a byte");
    h.Line("ReportChar", {code});
}

void OnSpecialChar(uint16_t code, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    Expect(code == 1 || code == 3 || code == 6, "ReportSpecialChar", {code}, "not 1, 3 or 6");
    h.Line("ReportSpecialChar", {code});
}

void OnCharHeight(uint16_t height, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    Expect(height == 24 || !h.Trusted(), "ReportCharHeight", {height}, "not 24");
    h.Line("ReportCharHeight", {height});
}

void OnTabStop(const TabStopRecord* tab, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    h.TabStop(*tab);
}

int16_t OnBreak(uint16_t code, uint16_t second, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    return h.Break(code, second);
}

void OnSectionStart(int32_t a, int32_t b, int32_t c, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    Expect(a == 0 && b == 0 && c == 0, "ReportSectionStart", {a, b, c}, "not 0 0 0");
    h.Line("ReportSectionStart", {a, b, c});
}

void OnLineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    Expect(a == 3 && c == 0 && d == 0 && spacing >= 0 && spacing <= 65535 * 24 / 10,
           "ReportLineSpacing", {a, spacing, c, d}, "not 3, a 16-bit value x 24 / 10, 0, 0");
    h.Line("ReportLineSpacing", {a, spacing, c, d});
}

void OnRegionStart(uint32_t kind, int32_t offset, int32_t c, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    Expect(kind == MSF_REGION_KIND && c == 0, "ReportRegionStart", {kind, offset, c},
           "not the region kind and 0");
    Expect(!h.OffsetsTrue() || (offset >= 0 && uint64_t(offset) <= h.DocumentSize()),
           "ReportRegionStart", {kind, offset, c}, "an offset outside the document");
    h.Line("ReportRegionStart", {kind, offset, c});
}

void OnRegionEnd(uint32_t kind, int32_t b, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    Expect(kind == MSF_REGION_KIND && b == -1, "ReportRegionEnd", {kind, b}, "not the kind and -1");
    h.Line("ReportRegionEnd", {kind, b});
}

bool IsAttributeCode(int32_t code) {
    static constexpr int32_t kCodes[] = {2, 3, 4, 5, 6, 10, 11, 12, 13};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

void OnProperty(int32_t kind, int32_t v1, int32_t v2, int32_t v3, uint32_t u1, uint32_t u2) {
    Host& h = Host::Current();
    h.Call(u1, u2);
    switch (kind) {
        case kPropertyAttribute:
            Expect(IsAttributeCode(v1) && (v2 == 0 || v2 == 1) && v3 == 0, "ReportProperty",
                   {kind, v1, v2, v3}, "not an attribute code, on or off, 0");
            break;
        case kPropertyAlignment:
            Expect(v1 >= 1 && v1 <= 4 && v2 == 0 && v3 == 0, "ReportProperty", {kind, v1, v2, v3},
                   "not an alignment code 1 to 4, 0, 0");
            break;
        case kPropertyIndents:
            Expect(v1 % 144 == 0 && v2 == 0 && v3 % 144 == 0, "ReportProperty", {kind, v1, v2, v3},
                   "indents not in units of 144");
            break;
        case kPropertyTabsBegin:
        case kPropertyTabsEnd:
            h.TabList(kind, v1, v2, v3);
            break;
        default:
            Expect(false, "ReportProperty", {kind, v1, v2, v3}, "a kind the filter never passes");
    }
    h.Line("ReportProperty", {kind, v1, v2, v3});
}

template <typename Fn>
VwRoutine AsRoutine(Fn fn) {
    return reinterpret_cast<VwRoutine>(fn);
}

// ---- The I/O object -----------------------------------------------------------------

Host::IoState& StateOf(HostIo* io) {
    return *reinterpret_cast<Host::IoState*>(io);
}

int32_t IoRead(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
    Host::IoState& s = StateOf(io);
    Host& h = *s.host;
    h.Work();
    uint64_t available = s.position < s.document.size() ? s.document.size() - s.position : 0;
    uint32_t count = uint32_t(std::min<uint64_t>(available, capacity));
    uint32_t claimed = count;
    int32_t result = 0;
    if (h.Behaviour() == IoBehaviour::kBenign) {
        count = std::min<uint32_t>(count, 1 + h.ScriptByte() * 7u);  // a short read
        claimed = count;
    } else if (h.Behaviour() == IoBehaviour::kHarmful) {
        // Claims beyond the bytes delivered are bounded, so that the stream ends.
        const uint64_t claimLimit = 4 * s.document.size() + 4096;
        uint8_t b = h.ScriptByte();
        switch (b & 7) {
            case 0:  // a failed read, with a count that means nothing
                result = 1 + b;
                claimed = b * 257u;
                break;
            case 1:  // nothing, in the middle of the document
                count = claimed = 0;
                break;
            case 2:  // more than was asked for
                if (s.extraClaims < claimLimit) claimed = capacity + 1 + b;
                break;
            case 3:  // more than was delivered
                if (s.extraClaims < claimLimit) claimed = std::min<uint32_t>(capacity, count + b);
                break;
            default:  // a short read
                count = claimed = std::min<uint32_t>(count, 1 + b * 3u);
                break;
        }
        if (result == 0 && claimed > count)
            s.extraClaims += std::min<uint32_t>(claimed, capacity) - count;
    }
    if (count > 0) std::memcpy(buffer, s.document.data() + s.position, count);
    *delivered = claimed;
    Show("read at %llu: %u bytes, %u claimed => %d\n", (unsigned long long)s.position, count,
         claimed, result);
    if (result != 0) {
        h.Refill(0);
        return result;
    }
    s.position += count;
    h.Refill(std::min(claimed, capacity));
    return 0;
}

int32_t IoSeek(HostIo* io, int32_t origin, uint32_t offset) {
    Host::IoState& s = StateOf(io);
    Host& h = *s.host;
    h.Work();
    if (origin != 0) Fail("seek with origin " + std::to_string(origin));
    Show("seek to %u from %llu\n", offset, (unsigned long long)s.position);
    if (h.Behaviour() == IoBehaviour::kHarmful && (h.ScriptByte() & 3) == 0) return 7;
    s.position = offset;
    return 0;
}

int32_t IoSeek64(HostIo* io, int32_t origin, uint64_t offset) {
    Host::IoState& s = StateOf(io);
    Host& h = *s.host;
    h.Work();
    if (origin != 0) Fail("seek64 with origin " + std::to_string(origin));
    Show("seek64 to %llu from %llu\n", (unsigned long long)offset, (unsigned long long)s.position);
    if (h.Behaviour() == IoBehaviour::kHarmful && (h.ScriptByte() & 3) == 0) return 7;
    s.position = offset;
    return 0;
}

// A benign tell lies only with offsets beyond any that the document can
// bring, so that the reader always seeks; a harmful one lies with any value.
int32_t IoTell(HostIo* io, uint32_t* offset) {
    Host::IoState& s = StateOf(io);
    Host& h = *s.host;
    h.Work();
    *offset = uint32_t(s.position);
    if (h.Behaviour() == IoBehaviour::kBenign) {
        uint8_t b = h.ScriptByte();
        if (b & 1) *offset = 0x80000000u | uint32_t(b) << 16;
    } else if (h.Behaviour() == IoBehaviour::kHarmful) {
        uint8_t b = h.ScriptByte();
        if ((b & 3) == 0) *offset = b * 0x01010101u;
    }
    return 0;
}

int32_t IoTell64(HostIo* io, uint64_t* offset) {
    Host::IoState& s = StateOf(io);
    Host& h = *s.host;
    h.Work();
    *offset = s.position;
    if (h.Behaviour() == IoBehaviour::kBenign) {
        uint8_t b = h.ScriptByte();
        if (b & 1) *offset = uint64_t(1) << 40 | b;
    } else if (h.Behaviour() == IoBehaviour::kHarmful) {
        uint8_t b = h.ScriptByte();
        if ((b & 3) == 0) *offset = b * 0x0101010101010101u;
    }
    return 0;
}

// Asked once per refill.
int32_t IoGetInfo(HostIo* io, int32_t query, void* out) {
    Host::IoState& s = StateOf(io);
    Host& h = *s.host;
    h.Work();
    if (query != 24 || out != nullptr) Fail("getInfo with another query than 24, null");
    if (h.Behaviour() != IoBehaviour::kPlain) return h.ScriptByte() & 1;
    return s.row.seek64 != nullptr ? 0 : 1;
}

int32_t Offset(const SaveData& block) {
    int32_t offset;
    std::memcpy(&offset, block.data(), sizeof offset);
    return offset;
}

}  // namespace

// ---- Options ------------------------------------------------------------------------

HostOptions TakeHostOptions(ByteTaker& in) {
    HostOptions options;
    uint8_t b = in.Take();
    if ((b & 7) != 0) options.bufferKb = uint32_t((b & 7) - 1) % 4 + 1;
    options.offers64 = (b & 8) != 0;
    int count = (b >> 4) + 1;
    uint32_t bits = in.Take();
    bits |= uint32_t(in.Take()) << 8;
    options.breaks.clear();
    for (int i = 0; i < count; ++i) options.breaks += (bits >> i) & 1 ? '1' : '0';
    return options;
}

Returns TakeReturns(ByteTaker& in) {
    int count = in.Take() & 3;
    Returns returns;
    for (int i = 0; i < 3; ++i) {
        uint32_t k = in.Take() % 32 + 1;
        uint32_t m = in.Take() % (k + 1);
        if (i < count) returns.emplace(k, m);  // each read at most once: the first pair wins
    }
    return returns;
}

// ---- Host ---------------------------------------------------------------------------

Host::Host(Bytes document, const HostOptions& options) : options_(options), previous_(g_current) {
    g_current = this;
    const uint64_t n = document.size();
    // Named lookups may each read the area again: lookups times area is the
    // one product of sizes, paid per read call, and a misbehaving host may
    // deliver a byte per call.
    const uint64_t bytesPerRead = options.behaviour == IoBehaviour::kPlain ? 512 : 16;
    workLimit_ = 64 * (n + 256) * (2 + n / bytesPerRead);
    io_.row = HostIo{};
    io_.row.read = IoRead;
    io_.row.seek = IoSeek;
    io_.row.tell = IoTell;
    io_.row.getInfo = IoGetInfo;
    if (options.offers64) {
        io_.row.seek64 = IoSeek64;
        io_.row.tell64 = IoTell64;
    }
    io_.host = this;
    io_.document = document;
    g_bufferKb = options.bufferKb;

    const Api& api = TheApi();
    BeginCall();
    instance_ = api.allocProc();
    if (instance_ == nullptr) Fail("VwAllocProc gave no instance");
    api.localUp(&io_.row, &reader_, instance_);
    if (reader_ == nullptr) Fail("VwLocalUp gave no reader");
    api.setSoRtn(kReportChar, AsRoutine<ReportCharFn>(OnChar), instance_);
    api.setSoRtn(kReportSpecialChar, AsRoutine<ReportSpecialCharFn>(OnSpecialChar), instance_);
    api.setSoRtn(kReportCharHeight, AsRoutine<ReportCharHeightFn>(OnCharHeight), instance_);
    api.setSoRtn(kReportTabStop, AsRoutine<ReportTabStopFn>(OnTabStop), instance_);
    api.setSoRtn(kReportBreak, AsRoutine<ReportBreakFn>(OnBreak), instance_);
    api.setSoRtn(kReportSectionStart, AsRoutine<ReportSectionStartFn>(OnSectionStart), instance_);
    api.setSoRtn(kReportLineSpacing, AsRoutine<ReportLineSpacingFn>(OnLineSpacing), instance_);
    api.setSoRtn(kReportRegionStart, AsRoutine<ReportRegionStartFn>(OnRegionStart), instance_);
    api.setSoRtn(kReportRegionEnd, AsRoutine<ReportRegionEndFn>(OnRegionEnd), instance_);
    api.setSoRtn(kReportProperty, AsRoutine<ReportPropertyFn>(OnProperty), instance_);
    api.setUser(kUser1, kUser2, instance_);
    EndCall();
}

Host::~Host() {
    const Api& api = TheApi();
    HostIo* handedBack = nullptr;
    api.localDown(reader_, &handedBack);
    if (handedBack != &io_.row) Fail("VwLocalDown handed back another HostIo");
    api.freeProc(instance_);
    g_current = previous_;
}

Host& Host::Current() {
    return *g_current;
}

void Host::BeginCall() {
    work_ = 0;
    emptyRefills_ = 0;
}

void Host::EndCall() {
    if (tabListOpen_) Fail("a tab-stop list (ReportProperty 21) left open");
}

void Host::Open() {
    const Api& api = TheApi();
    FilterInfo info{};
    BeginCall();
    int16_t opened = api.streamOpen(reader_, nullptr, nullptr, &info, instance_);
    int16_t section = api.streamSection(reader_, instance_);
    EndCall();
    if (opened != 0 || section != 0) Fail("VwStreamOpen or VwStreamSection did not answer 0");
    Line("VwStreamSection =>", {section});
}

int16_t Host::Read() {
    BeginCall();
    last_ = Last::kOther;
    inRead_ = true;
    int16_t result = TheApi().streamRead(reader_, instance_);
    inRead_ = false;
    EndCall();
    Line("VwStreamRead =>", {result});
    if (result == -1 && last_ != Last::kDocumentEnd)
        Fail("VwStreamRead answered -1 without ReportBreak 2");
    if (result == 0 && last_ != Last::kDocumentEnd && last_ != Last::kBreakStops)
        Fail("VwStreamRead answered 0 neither at a break answered 1 nor at the document end");
    if (result != 0 && result != -1) Fail("VwStreamRead answered " + std::to_string(result));
    return result;
}

SaveData Host::Mark() {
    SaveData block;
    block.fill(0xA5);
    const uint64_t before = work_;
    int16_t told = TheApi().streamTell(reader_, instance_);
    TheApi().getData(block.data(), instance_);
    if (told != 0) Fail("VwStreamTell answered " + std::to_string(told));
    if (work_ != before) Fail("VwStreamTell or VwGetData called the host");
    const int32_t offset = Offset(block);
    if (OffsetsTrue() && (offset < 0 || uint64_t(offset) > DocumentSize()))
        Fail("a mark at " + std::to_string(offset) + ", outside the document");
    return block;
}

int16_t Host::Seek(const SaveData& block) {
    BeginCall();
    const Api& api = TheApi();
    api.setData(block.data(), instance_);
    inSeek_ = true;
    int16_t result = api.streamSeek(reader_, instance_);
    inSeek_ = false;
    EndCall();
    if (result != 0 && result != -1) Fail("VwStreamSeek answered " + std::to_string(result));
    return result;
}

void Host::Call(uint32_t user1, uint32_t user2) {
    Work();
    if (user1 != kUser1 || user2 != kUser2) Fail("a routine call without the user values");
    if (inSeek_) Fail("VwStreamSeek reported something");
    if (inRead_ && last_ == Last::kDocumentEnd) Fail("a report after ReportBreak 2");
    last_ = Last::kOther;
}

void Host::Line(const char* name, std::initializer_list<int64_t> values) {
    trace_ += Join(name, values);
    trace_ += '\n';
}

void Host::Work() {
    if (++work_ > workLimit_)
        Fail("more than " + std::to_string(workLimit_) + " host calls in one entry-point call");
}

void Host::Refill(uint32_t delivered) {
    if (delivered > 0) {
        emptyRefills_ = 0;
    } else if (++emptyRefills_ > kEmptyRefillLimit) {
        Fail("the reader refilled " + std::to_string(kEmptyRefillLimit) +
             " times in a row without data");
    }
}

uint8_t Host::ScriptByte() {
    if (options_.script.empty()) return 0;
    return options_.script[io_.scriptStep++ % options_.script.size()];
}

int16_t Host::Break(uint16_t code, uint16_t second) {
    Expect((code == 1 || code == 2) && second == 0, "ReportBreak", {code, second},
           "not 1 or 2, and 0");
    if (code == 2) {
        last_ = Last::kDocumentEnd;
        Line("ReportBreak", {code, second});
        return 0;
    }
    const std::string& answers = options_.breaks;
    int16_t answer = answers[paragraphBreaks_++ % answers.size()] == '1' ? 1 : 0;
    last_ = answer == 1 ? Last::kBreakStops : Last::kBreakGoesOn;
    Line("ReportBreak", {code, second, answer});
    return answer;
}

void Host::TabList(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    Expect(v1 == 0 && v2 == 0 && v3 == 0, "ReportProperty", {kind, v1, v2, v3}, "not 0 0 0");
    if (kind == kPropertyTabsBegin) {
        Expect(!tabListOpen_, "ReportProperty", {kind}, "a tab-stop list inside another");
        tabListOpen_ = true;
        tabsInList_ = 0;
    } else {
        Expect(tabListOpen_, "ReportProperty", {kind}, "a tab-stop list closed but not opened");
        Expect(tabsInList_ > 0, "ReportProperty", {kind}, "an empty tab-stop list");
        tabListOpen_ = false;
    }
}

void Host::TabStop(const TabStopRecord& tab) {
    std::initializer_list<int64_t> fields = {tab.tabType, tab.alignChar, tab.third, tab.position};
    Expect(tabListOpen_, "ReportTabStop", fields, "outside a tab-stop list");
    Expect(++tabsInList_ <= kTabListSize, "ReportTabStop", fields, "more than 50 in one list");
    bool aligned = tab.tabType == 4 && (tab.alignChar == 0x2E || tab.alignChar == 0x2C);
    bool plain = tab.tabType >= 1 && tab.tabType <= 3 && tab.alignChar == 0;
    Expect((aligned || plain) && tab.third == 0 && tab.position % 144 == 0, "ReportTabStop", fields,
           "not a tab type with its character, 0 and a position in units of 144");
    // Positions are two-digit fields, or -1 where a list was not filled.
    Expect(!Trusted() || (tab.position >= -144 && tab.position <= 99 * 144), "ReportTabStop",
           fields, "a position that no tab list holds");
    Line("ReportTabStop", fields);
}

// ---- Drivers ----------------------------------------------------------------------

std::string TraceRun(Bytes document, const HostOptions& options, const Returns& returns) {
    Host host(document, options);
    host.Open();
    std::set<uint32_t> wanted;
    for (const auto& [k, m] : returns) wanted.insert(m);
    std::map<uint32_t, SaveData> kept;
    auto mark = [&](uint32_t k) {
        SaveData block = host.Mark();
        host.Line("Mark", {k, Offset(block)});
        if (wanted.count(k) != 0) kept[k] = block;
    };

    // Each chunk consumes at least one byte of the document; a harmful host
    // may bring a longer stream, and this host gives up after that many reads.
    const uint64_t n = document.size();
    const bool streamIsDocument = options.behaviour != IoBehaviour::kHarmful;
    const uint64_t giveUp = 4 * (n + 64);
    uint64_t readsSinceReturn = 0;
    mark(0);
    for (uint32_t k = 1;; ++k) {
        host.Read();
        if (++readsSinceReturn > n + 1 && streamIsDocument)
            Fail(std::to_string(readsSinceReturn) + " reads in a row over " + std::to_string(n) +
                 " bytes");
        mark(k);
        auto r = returns.find(k);
        if (r != returns.end()) {
            host.Line("Seek", {r->second, host.Seek(kept.at(r->second))});
            readsSinceReturn = 0;
            continue;
        }
        if (host.DocumentEnded() || k >= giveUp) break;
    }
    return host.Trace();
}

void ExpectSameTrace(const std::string& expected, const std::string& got, const char* what) {
    if (expected == got) return;
    size_t at = 0;
    size_t line = 1;
    while (at < expected.size() && at < got.size() && expected[at] == got[at])
        if (expected[at++] == '\n') ++line;
    size_t start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    start = start == std::string::npos ? 0 : start + 1;
    auto lineAt = [start](const std::string& s) {
        size_t end = s.find('\n', start);
        return start >= s.size() ? std::string("(end)") : s.substr(start, end - start);
    };
    Fail(std::string("the trace changes with ") + what + ", first at line " + std::to_string(line) +
         ":\n  expected: " + lineAt(expected) + "\n       got: " + lineAt(got));
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "\n*** manuscript-filter fuzz host: %s\n\n", what.c_str());
    std::abort();
}

}  // namespace fuzz

// The host's option store: option 112 answers the buffer size of the input in hand.
extern "C" int32_t UTGetGlobalOption(int32_t option, void* result, uint32_t* resultSize) {
    if (option != 112 || !fuzz::g_bufferKb || *resultSize < sizeof(uint32_t)) return 1;
    std::memcpy(result, &*fuzz::g_bufferKb, sizeof(uint32_t));
    return 0;
}

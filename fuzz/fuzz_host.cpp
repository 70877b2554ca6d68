#include "fuzz/fuzz_host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "host/driver/attribute_codes.h"
#include "host/driver/filter_entries.h"
#include "host/driver/global_option.h"
#include "host/driver/routines.h"

namespace fuzz {
namespace {

// The filter's objects are linked in: the table comes from VwGetRtns itself.
const driver::FilterEntries& Entries() {
    static const driver::FilterEntries entries = [] {
        VwRoutine table[kEntryTableSize] = {};
        VwGetRtns(table, kEntryTableSize);
        if (driver::FirstMissingStreamEntry(table) >= 0)
            Fail("VwGetRtns left one of the entries 0 to 13 null");
        return driver::TypedEntries(table);
    }();
    return entries;
}

constexpr int kTabListSize = 50;
// Refills in a row that may bring nothing: the 1024th still passes, the next one fails.
constexpr uint32_t kEmptyRefillLimit = 1024;

// With MSF_FUZZ_VERBOSE set in the environment every host I/O call that
// moves data or the position is printed, for reading a finding.
const bool g_verbose = std::getenv("MSF_FUZZ_VERBOSE") != nullptr;

// The attribute lets the compiler check the arguments against the format string, which is the
// first parameter; the values start at the second.
__attribute__((format(printf, 1, 2))) void Show(const char* format, ...) {
    if (!g_verbose) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

std::string Join(const char* name, std::initializer_list<int64_t> values) {
    std::string line = name;
    for (int64_t v : values) line += " " + std::to_string(v);
    return line;
}

// The arguments are evaluated whether or not the check holds, so a counter raised inside a call to
// this still counts. The message text is built on failure alone.
void Expect(bool holds, const char* name, std::initializer_list<int64_t> values, const char* why) {
    if (!holds) Fail(Join(name, values) + ": " + why);
}

// Named lookups may each read the area again: lookups times area is the one
// product of sizes, paid per read call, and a misbehaving host may deliver a
// byte per call.
uint64_t WorkLimit(uint64_t documentSize, IoBehaviour behaviour) {
    // For 1000 bytes a plain host gets 64 * 1256 * (2 + 1) = 241152 calls, the others 64 * 1256 *
    // (2 + 62) = 5144576. The added 256 and 2 leave an empty document 32768 calls rather than
    // none.
    const uint64_t bytesPerRead = behaviour == IoBehaviour::kPlain ? 512 : 16;
    return 64 * (documentSize + 256) * (2 + documentSize / bytesPerRead);
}

}  // namespace

// ---- Options ------------------------------------------------------------------------

HostOptions TakeHostOptions(ByteTaker& in) {
    HostOptions options;
    uint8_t b = in.Take();
    // Low bits 0 leave the size unset; 1 to 4 give that many kB, and 5 to 7 wrap round to 1 to 3.
    // For b = 0x2A the size is 2 kB, 64-bit I/O is offered and three break answers follow.
    if ((b & 7) != 0) options.bufferKb = uint32_t((b & 7) - 1) % 4 + 1;
    options.offers64 = (b & 8) != 0;
    int count = (b >> 4) + 1;
    // Both bytes are taken even when few answers are needed, so the options use three input bytes
    // whatever their values. Answers come from the lowest bit up: 0x05 with a count of 3 gives
    // "101".
    uint32_t bits = in.Take();
    bits |= uint32_t(in.Take()) << 8;
    options.breaks.clear();
    for (int i = 0; i < count; ++i) options.breaks += (bits >> i) & 1 ? '1' : '0';
    return options;
}

// All three pairs are taken and the surplus dropped, so the document starts at the same input byte
// for any count. k is 1 to 32 and m is 0 to k, so m never exceeds k: bytes 5 and 9 give k = 6 and
// m = 9 % 7 = 2.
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

// ---- Checker ------------------------------------------------------------------------

Checker::Checker(driver::TraceWriter& writer, uint64_t documentSize, const HostOptions& options)
    : ForwardingListener(&writer),
      writer_(writer),
      documentSize_(documentSize),
      behaviour_(options.behaviour),
      workLimit_(WorkLimit(documentSize, options.behaviour)) {}

// A harmful host can lie about counts and positions, so an offset computed from them need not lie
// within the document. The offset checks are dropped then, and also once damaged_ is set.
bool Checker::OffsetsTrue() const {
    return !damaged_ && behaviour_ != IoBehaviour::kHarmful;
}

// Counts both I/O calls, through Script, and reports, through Call. NextStep sets the count back
// to 0, so a loop that keeps calling the host within one entry point ends here as a failure.
void Checker::Work() {
    if (++work_ > workLimit_)
        Fail("more than " + std::to_string(workLimit_) + " host calls in one entry-point call");
}

// Takes the count the reader is told, not the bytes really delivered. Any refill with data starts
// the count again, so this catches a reader that keeps asking at the end of the data.
void Checker::Refill(uint32_t delivered) {
    if (delivered > 0) {
        emptyRefills_ = 0;
    } else if (++emptyRefills_ > kEmptyRefillLimit) {
        Fail("the reader refilled " + std::to_string(kEmptyRefillLimit) +
             " times in a row without data");
    }
}

void Checker::Call() {
    Work();
    ++reports_;
    if (!driver::CurrentCallUserOk()) Fail("a routine call without the user values");
    if (afterMark_ && last_ == Last::kDocumentEnd) Fail("a report after ReportBreak 2");
    last_ = Last::kOther;
}

// Must come after the checks of the finished call, because they read last_, work_ and reports_.
// The tab-list state and the number of reads in a row are left alone.
void Checker::NextStep() {
    work_ = 0;
    reports_ = 0;
    emptyRefills_ = 0;
    last_ = Last::kOther;
}

void Checker::EndOfCall() {
    if (tabListOpen_) Fail("a tab-stop list (ReportProperty 21) left open");
}

void Checker::Char(uint16_t code) {
    Call();
    Expect(code <= 0xFF, "ReportChar", {code}, "not a byte");
    ForwardingListener::Char(code);
}

void Checker::SpecialChar(uint16_t code) {
    Call();
    Expect(
        code == kSpecialCharTab || code == kSpecialCharSoftHyphen || code == kSpecialCharHardHyphen,
        "ReportSpecialChar", {code}, "not 1, 3 or 6");
    ForwardingListener::SpecialChar(code);
}

void Checker::CharHeight(uint16_t height) {
    Call();
    Expect(height == 24 || damaged_, "ReportCharHeight", {height}, "not 24");
    ForwardingListener::CharHeight(height);
}

void Checker::TabStop(const TabStopRecord& tab) {
    Call();
    std::initializer_list<int64_t> fields = {tab.tabType, tab.alignChar, tab.third, tab.position};
    Expect(tabListOpen_, "ReportTabStop", fields, "outside a tab-stop list");
    Expect(++tabsInList_ <= kTabListSize, "ReportTabStop", fields, "more than 50 in one list");
    bool aligned = tab.tabType == 4 && (tab.alignChar == 0x2E || tab.alignChar == 0x2C);
    bool plain = tab.tabType >= 1 && tab.tabType <= 3 && tab.alignChar == 0;
    Expect((aligned || plain) && tab.third == 0 && tab.position % 144 == 0, "ReportTabStop", fields,
           "not a tab type with its character, 0 and a position in units of 144");
    // Positions are two-digit fields, or -1 where a list was not filled.
    Expect(damaged_ || (tab.position >= -144 && tab.position <= 99 * 144), "ReportTabStop", fields,
           "a position that no tab list holds");
    ForwardingListener::TabStop(tab);
}

int16_t Checker::Break(uint16_t code, uint16_t second) {
    Call();
    Expect((code == kBreakParagraph || code == kBreakDocument) && second == 0, "ReportBreak",
           {code, second}, "not 1 or 2, and 0");
    const int16_t answer = ForwardingListener::Break(code, second);
    if (code == kBreakDocument)
        last_ = Last::kDocumentEnd;
    else
        last_ = answer == 1 ? Last::kBreakStops : Last::kBreakGoesOn;
    return answer;
}

void Checker::SectionStart(int32_t a, int32_t b, int32_t c) {
    Call();
    Expect(a == 0 && b == 0 && c == 0, "ReportSectionStart", {a, b, c}, "not 0 0 0");
    ForwardingListener::SectionStart(a, b, c);
}

void Checker::LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) {
    Call();
    Expect(a == 3 && c == 0 && d == 0 && spacing >= 0 && spacing <= 65535 * 24 / 10,
           "ReportLineSpacing", {a, spacing, c, d}, "not 3, a 16-bit value x 24 / 10, 0, 0");
    ForwardingListener::LineSpacing(a, spacing, c, d);
}

void Checker::RegionStart(uint32_t kind, int32_t offset, int32_t c) {
    Call();
    Expect(kind == MSF_REGION_KIND && c == 0, "ReportRegionStart", {kind, offset, c},
           "not the region kind and 0");
    Expect(!OffsetsTrue() || (offset >= 0 && uint64_t(offset) <= documentSize_),
           "ReportRegionStart", {kind, offset, c}, "an offset outside the document");
    ForwardingListener::RegionStart(kind, offset, c);
}

void Checker::RegionEnd(uint32_t kind, int32_t b) {
    Call();
    Expect(kind == MSF_REGION_KIND && b == -1, "ReportRegionEnd", {kind, b}, "not the kind and -1");
    ForwardingListener::RegionEnd(kind, b);
}

void Checker::Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    Call();
    switch (kind) {
        case kPropertyAttribute:
            Expect(driver::IsAttributeCode(v1) && (v2 == 0 || v2 == 1) && v3 == 0, "ReportProperty",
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
            TabList(kind, v1, v2, v3);
            break;
        default:
            Expect(false, "ReportProperty", {kind, v1, v2, v3}, "a kind the filter never passes");
    }
    ForwardingListener::Property(kind, v1, v2, v3);
}

// Begin and end must alternate, and at least one tab stop must come between them. The open flag
// set here is what TabStop tests, and EndOfCall refuses a list that is still open when an entry
// point returns.
void Checker::TabList(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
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

void Checker::Opened(const FilterInfo& info, int16_t result) {
    EndOfCall();
    if (result != 0) Fail("VwStreamOpen answered " + std::to_string(result));
    writer_.Opened(info, result);
    NextStep();
}

void Checker::SectionDone(int16_t result) {
    EndOfCall();
    if (result != 0) Fail("VwStreamSection answered " + std::to_string(result));
    writer_.SectionDone(result);
    NextStep();
}

void Checker::Marked(uint64_t mark, int32_t offset) {
    // work_ counts reports and I/O alike, so any host call since the last NextStep shows up here:
    // taking a mark must not touch the host.
    if (work_ != 0) Fail("VwStreamTell or VwGetData called the host");
    if (session_ != nullptr && session_->tellResult() != 0)
        Fail("VwStreamTell answered " + std::to_string(session_->tellResult()));
    if (OffsetsTrue() && (offset < 0 || uint64_t(offset) > documentSize_))
        Fail("a mark at " + std::to_string(offset) + ", outside the document");
    writer_.Marked(mark, offset);
    NextStep();
    afterMark_ = true;
}

void Checker::ReadDone(int16_t result) {
    EndOfCall();
    writer_.ReadDone(result);
    // -1 is valid when the last report was the document end. A result of 0 is valid there as well,
    // or after a paragraph break answered with 1; any report after the break clears that state.
    if (result == -1 && last_ != Last::kDocumentEnd)
        Fail("VwStreamRead answered -1 without ReportBreak 2");
    if (result == 0 && last_ != Last::kDocumentEnd && last_ != Last::kBreakStops)
        Fail("VwStreamRead answered 0 neither at a break answered 1 nor at the document end");
    if (result != 0 && result != -1) Fail("VwStreamRead answered " + std::to_string(result));
    // A harmful host may bring a longer stream than the document.
    if (++readsSinceReturn_ > documentSize_ + 1 && boundReads_ &&
        behaviour_ != IoBehaviour::kHarmful)
        Fail(std::to_string(readsSinceReturn_) + " reads in a row over " +
             std::to_string(documentSize_) + " bytes");
    NextStep();
    afterMark_ = false;
}

void Checker::SeekDone(uint64_t mark, int16_t result) {
    EndOfCall();
    // A seek may do I/O but must not report anything, so this tests reports_ and not work_. Both 0
    // and -1 are accepted as answers.
    if (reports_ != 0) Fail("VwStreamSeek reported something");
    if (result != 0 && result != -1) Fail("VwStreamSeek answered " + std::to_string(result));
    writer_.SeekDone(mark, result);
    readsSinceReturn_ = 0;
    NextStep();
    afterMark_ = true;  // a read comes next
}

void Checker::Stopped(uint64_t reads) {
    writer_.Stopped(reads);
}

// ---- Host ---------------------------------------------------------------------------

Host::Host(Bytes document, const HostOptions& options)
    : options_(options),
      writer_(out_, options.breaks),
      checker_(writer_, document.size(), options),
      io_(document, options.offers64 ? driver::IoFlavour::k64 : driver::IoFlavour::k32) {
    driver::SetBufferKbOption(options.bufferKb);
    io_.beforeCall = [this](const driver::IoCall& call) { Script(call); };
    std::string error;
    session_ = driver::Session::Start(Entries(), io_.io(), checker_, error);
    if (session_ == nullptr) Fail(error);
    checker_.Watch(*session_);
}

void Host::TraceRun(const Returns& returns) {
    driver::TracePlan plan;
    for (const auto& [k, m] : returns) plan.seeks.emplace(k, m);
    // Each chunk consumes at least one byte of the document; a harmful host
    // may bring a longer stream, and the driver stops after that many reads.
    plan.maxReads = 4 * (io_.document.size() + 64);
    checker_.BoundReads();
    session_->Trace(checker_, plan);
}

void Host::Open() {
    FilterInfo info;
    // Both arguments use the same info, and the checker takes it by reference, so it sees what
    // Open leaves there whichever argument is evaluated first.
    checker_.Opened(info, session_->Open(info));
    checker_.SectionDone(session_->Section());
}

int16_t Host::Read() {
    const int16_t result = session_->Read();
    checker_.ReadDone(result);
    return result;
}

SaveData Host::Mark() {
    SaveData block = session_->Mark();
    checker_.Marked(marks_++, driver::Session::MarkOffset(block));
    return block;
}

int16_t Host::Seek(const SaveData& block) {
    const int16_t result = session_->Seek(block);
    // A seek made through this method is recorded with mark number 0, whichever block it uses.
    checker_.SeekDone(0, result);
    return result;
}

// The script repeats from its start when used up, and an empty one yields zeros. With a harmful
// host a zero fails each read with result 1 and each seek with 7; with a benign host it delivers
// one byte per read.
uint8_t Host::ScriptByte() {
    if (options_.script.empty()) return 0;
    return options_.script[scriptStep_++ % options_.script.size()];
}

void Host::Script(const driver::IoCall& call) {
    checker_.Work();
    driver::IoFaults& faults = io_.faults;
    const IoBehaviour behaviour = options_.behaviour;
    const uint64_t position = io_.position;
    switch (call.routine) {
        case driver::IoRoutine::kRead: {
            const uint64_t size = io_.document.size();
            const uint32_t capacity = uint32_t(call.value);
            uint64_t available = position < size ? size - position : 0;
            uint32_t count = uint32_t(std::min<uint64_t>(available, capacity));
            uint32_t claimed = count;
            int32_t result = 0;
            if (behaviour == IoBehaviour::kBenign) {
                count = std::min<uint32_t>(count, 1 + ScriptByte() * 7u);  // a short read
                claimed = count;
            } else if (behaviour == IoBehaviour::kHarmful) {
                // Claims beyond the bytes delivered are bounded, so that the stream ends.
                const uint64_t claimLimit = 4 * size + 4096;
                uint8_t b = ScriptByte();
                switch (b & 7) {
                    case 0:  // a failed read, with a count that means nothing
                        result = 1 + b;
                        claimed = b * 257u;
                        break;
                    case 1:  // nothing, in the middle of the document
                        count = claimed = 0;
                        break;
                    case 2:  // more than was asked for
                        if (extraClaims_ < claimLimit) claimed = capacity + 1 + b;
                        break;
                    case 3:  // more than was delivered
                        if (extraClaims_ < claimLimit)
                            claimed = std::min<uint32_t>(capacity, count + b);
                        break;
                    default:  // a short read
                        count = claimed = std::min<uint32_t>(count, 1 + b * 3u);
                        break;
                }
                if (result == 0 && claimed > count)
                    extraClaims_ += std::min<uint32_t>(claimed, capacity) - count;
            }
            faults.readResult = result;
            faults.readLimit = count;
            faults.claimed = claimed;
            Show("read at %llu: %u bytes, %u claimed => %d\n", (unsigned long long)position,
                 result == 0 ? count : 0, claimed, result);
            checker_.Refill(result == 0 ? std::min(claimed, capacity) : 0);
            break;
        }
        case driver::IoRoutine::kSeek:
        case driver::IoRoutine::kSeek64: {
            const bool wide = call.routine == driver::IoRoutine::kSeek64;
            if (call.origin != 0)
                Fail(std::string(wide ? "seek64" : "seek") + " with origin " +
                     std::to_string(call.origin));
            Show("%s to %llu from %llu\n", wide ? "seek64" : "seek", (unsigned long long)call.value,
                 (unsigned long long)position);
            const int32_t result =
                behaviour == IoBehaviour::kHarmful && (ScriptByte() & 3) == 0 ? 7 : 0;
            (wide ? faults.seek64Result : faults.seekResult) = result;
            break;
        }
        // A benign tell lies only with offsets beyond any that the document
        // can bring, so that the reader always seeks; a harmful one lies with
        // any value.
        case driver::IoRoutine::kTell:
        case driver::IoRoutine::kTell64: {
            const bool wide = call.routine == driver::IoRoutine::kTell64;
            faults.told.reset();
            if (behaviour == IoBehaviour::kBenign) {
                uint8_t b = ScriptByte();
                if (b & 1)
                    faults.told = wide ? uint64_t(1) << 40 | b : 0x80000000u | uint32_t(b) << 16;
            } else if (behaviour == IoBehaviour::kHarmful) {
                uint8_t b = ScriptByte();
                if ((b & 3) == 0) faults.told = wide ? b * 0x0101010101010101u : b * 0x01010101u;
            }
            break;
        }
        // Asked once per refill.
        case driver::IoRoutine::kGetInfo:
            if (call.origin != driver::kPositioningQuery || call.out != nullptr)
                Fail("getInfo with another query than 24, null");
            faults.infoAnswer.reset();
            if (behaviour != IoBehaviour::kPlain) faults.infoAnswer = ScriptByte() & 1;
            break;
    }
}

// ---- Drivers ----------------------------------------------------------------------

std::string TraceRun(Bytes document, const HostOptions& options, const Returns& returns) {
    // A fresh Host per run keeps checker counts, script position and trace apart, and its
    // constructor sets the global buffer option anew, so two runs can be compared.
    Host host(document, options);
    host.TraceRun(returns);
    return host.Trace();
}

void ExpectSameTrace(const std::string& expected, const std::string& got, const char* what) {
    if (expected == got) return;
    size_t at = 0;
    size_t line = 1;
    while (at < expected.size() && at < got.size() && expected[at] == got[at])
        if (expected[at++] == '\n') ++line;
    // Searching back from at - 1 matters when the difference falls on a newline of the expected
    // trace: that newline ends the line and must not be taken for its start. The traces agree up
    // to at, so one start serves both.
    size_t start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    start = start == std::string::npos ? 0 : start + 1;
    auto lineAt = [start](const std::string& s) {
        size_t end = s.find('\n', start);
        return start >= s.size() ? std::string("(end)") : s.substr(start, end - start);
    };
    Fail(std::string("the trace changes with ") + what + ", first at line " + std::to_string(line) +
         ":\n  expected: " + lineAt(expected) + "\n       got: " + lineAt(got));
}

// Aborting is what makes a fuzzing engine record the input as a finding; the message goes out
// first because nothing runs afterwards.
void Fail(const std::string& what) {
    std::fprintf(stderr, "\n*** manuscript-filter fuzz host: %s\n\n", what.c_str());
    std::abort();
}

}  // namespace fuzz

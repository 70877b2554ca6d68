// The byte reader against a scripted host: which host calls a fetch makes and
// in what order, offsets around the buffer and the end of the data, push-back,
// repositioning, host failures, the buffer-size option and decimal fields.
#include "input/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scripted_host_io.h"

using manuscript::CurrentOffset;
using manuscript::kEndOfData;
using manuscript::NextByte;
using manuscript::ReadDecimalField;
using manuscript::ReturnReader;
using manuscript::SeekReader;
using manuscript::UngetByte;
using spine::ScriptedHost;
using Calls = std::vector<std::string>;
using Cursor = manuscript::ReaderCursor;

namespace {

// What the host's option store answers; the reader asks it once per reader.
struct OptionScript {
    // A non-zero result makes the reader ignore kilobytes and fall back to 2048 bytes.
    int32_t result = 0;
    // One kilobyte gives the 1024-byte buffer that kBuffer and kPlainRefill assume, so the three
    // must change together.
    uint32_t kilobytes = 1;
    int32_t askedOption = 0;
    // Holds the capacity the caller offered, taken from *resultSize at the call.
    uint32_t askedSize = 0;
} g_option;

}  // namespace

// The reader's weak reference to the host's utility library resolves here.
extern "C" int32_t UTGetGlobalOption(int32_t option, void* result, uint32_t* resultSize) {
    g_option.askedOption = option;
    g_option.askedSize = *resultSize;
    // Writes four bytes whatever the result is, so a reader that failed to check the result would
    // pick up the value and fail the cases that answer 1 or -1 with 8 KB.
    std::memcpy(result, &g_option.kilobytes, sizeof g_option.kilobytes);
    return g_option.result;
}

namespace {

constexpr uint32_t kBuffer = 1024;  // one kilobyte, set by every fixture
// The calls of a refill that finds the host already where the next block begins: its position is
// asked for, and no seek follows.
const Calls kPlainRefill = {"getInfo 24", "tell64", "read 1024"};

// A reader and the cursor that reads it, as an entry point holds them.
class Reader {
  public:
    // A null record gets an empty cursor, so a failed creation reaches the check in Open instead
    // of being passed to TakeCursor.
    explicit Reader(ByteReader* record)
        : record_(record), cursor_(record ? manuscript::TakeCursor(record) : Cursor{}) {}
    ~Reader() {
        if (record_ != nullptr) manuscript::DestroyByteReader(record_);
    }
    // Open returns a Reader by value, which needs this constructor. Clearing the source's record
    // leaves one owner, so DestroyByteReader runs once per record.
    Reader(Reader&& other) noexcept : record_(other.record_), cursor_(other.cursor_) {
        other.record_ = nullptr;
    }
    Reader& operator=(Reader&&) = delete;

    bool Created() const { return record_ != nullptr; }
    // Handed out by reference because fetching and seeking change the cursor; working on a copy
    // would leave this one behind.
    Cursor& get() { return cursor_; }

  private:
    ByteReader* record_;
    Cursor cursor_;
};

// Bytes that never repeat with the buffer's period, 0xFF among them.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    // The product wraps modulo 2^32 and its top byte is kept: index 0 gives 0x00, index 1 gives
    // 0x9E, index 1024 gives 0xDD. Bytes one buffer apart therefore differ, and a reader that
    // served a stale block would be caught.
    for (size_t i = 0; i < size; ++i) bytes[i] = char((uint32_t(i) * 2654435761u) >> 24);
    return bytes;
}

uint16_t ByteAt(const std::string& document, size_t offset) {
    // The cast to uint8_t keeps a byte of 0xFF at 255; widened from a signed char it would become
    // 0xFFFF. An offset outside the document makes at() throw.
    return uint8_t(document.at(offset));
}

class ByteReaderTest : public testing::Test {
  protected:
    // The option script is global and some tests change it; without this reset a later test could
    // run with another buffer size.
    void SetUp() override { g_option = OptionScript{}; }

    // The host has to be declared before the Reader in each test, so that it is destroyed after
    // the reader that was created on it.
    Reader Open(ScriptedHost& host) {
        Reader reader(manuscript::CreateByteReader(host.io()));
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns a Reader.
        EXPECT_TRUE(reader.Created());
        return reader;
    }
    // Fetches count bytes, checking each against the document.
    void Skip(Cursor& reader, const ScriptedHost& host, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            // Taken before the fetch, which moves the offset on. It also indexes the document, so
            // a wrong offset shows up as a wrong byte; this fits only documents that start at host
            // offset 0.
            size_t offset = CurrentOffset(reader);
            // A failure here leaves Skip but not the calling test, which carries on with its next
            // statement.
            ASSERT_EQ(NextByte(reader), ByteAt(host.document, offset)) << "at " << offset;
        }
    }
};

TEST_F(ByteReaderTest, CreatingReadsNothing) {
    ScriptedHost host(Pattern(10));
    Reader reader = Open(host);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(CurrentOffset(reader.get()), 0u);
}

TEST_F(ByteReaderTest, SequentialReadingRefillsInOrderAndNeverSeeks) {
    for (bool with64 : {true, false}) {
        SCOPED_TRACE(with64 ? "64-bit host" : "32-bit host");
        ScriptedHost host(Pattern(3 * kBuffer + 10));
        if (!with64) {
            host.RemoveSeek64();
            host.RemoveTell64();
        }
        Reader reader = Open(host);
        Skip(reader.get(), host, host.document.size());
        EXPECT_EQ(NextByte(reader.get()), kEndOfData);

        const Calls refill = {"getInfo 24", with64 ? "tell64" : "tell", "read 1024"};
        Calls expected;
        // Five refills for 3082 bytes: three full blocks, one for the last 10 bytes, and one that
        // finds the end. The short block is still asked for as 1024 bytes.
        for (int i = 0; i < 5; ++i) expected.insert(expected.end(), refill.begin(), refill.end());
        EXPECT_EQ(host.calls, expected);
    }
}

// The host was moved between two refills; the reader puts it back where its
// next block begins, through the 64-bit routines only when the host offers
// them and its answer to query 24 is 0.
TEST_F(ByteReaderTest, RefillPositionsAHostThatIsElsewhere) {
    struct Case {
        const char* name;
        bool seek64, tell64;
        int32_t getInfo;
        // Where the host is left before the second refill; kBuffer is exactly where that block
        // begins, so no seek is expected.
        uint64_t hostAt;
        Calls calls;
    };
    const Case cases[] = {
        {"64-bit, in place", true, true, 0, kBuffer, kPlainRefill},
        {"64-bit, elsewhere",
         true,
         true,
         0,
         7,
         {"getInfo 24", "tell64", "seek64 0 1024", "read 1024"}},
        {"getInfo non-zero", true, true, 3, 7, {"getInfo 24", "tell", "seek 0 1024", "read 1024"}},
        {"no seek64", false, true, 0, 7, {"getInfo 24", "tell", "seek 0 1024", "read 1024"}},
        {"no tell64", true, false, 0, 7, {"getInfo 24", "tell", "seek 0 1024", "read 1024"}},
        {"32-bit, in place", false, false, 0, kBuffer, {"getInfo 24", "tell", "read 1024"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host(Pattern(3 * kBuffer));
        if (!c.seek64) host.RemoveSeek64();
        if (!c.tell64) host.RemoveTell64();
        host.getInfoResult = c.getInfo;
        Reader reader = Open(host);
        // Uses up the first block without starting the second refill, so the calls recorded after
        // the clear belong to a single refill.
        Skip(reader.get(), host, kBuffer);
        host.calls.clear();
        host.position = c.hostAt;
        EXPECT_EQ(NextByte(reader.get()), ByteAt(host.document, kBuffer));
        EXPECT_EQ(host.calls, c.calls);
    }
}

// A document that lies across 4 GiB. The 32-bit seek cannot be given the
// offsets past it: it would wrap to the start of the file, which would then
// be read again without end. Over a 32-bit host the data ends at 4 GiB.
TEST_F(ByteReaderTest, OverA32BitHostTheDataEndsAt4GiB) {
    constexpr uint64_t k4GiB = uint64_t(1) << 32;
    constexpr uint32_t kBefore = 2 * kBuffer + 10;  // document bytes below 4 GiB
    for (bool with64 : {true, false}) {
        SCOPED_TRACE(with64 ? "64-bit host" : "32-bit host");
        ScriptedHost host(Pattern(4 * kBuffer));
        // The document's first byte lies at host offset 4294965238, which still fits the 32-bit
        // argument of SeekReader below.
        host.origin = k4GiB - kBefore;
        if (!with64) {
            host.RemoveSeek64();
            host.RemoveTell64();
        }
        Reader reader = Open(host);
        ASSERT_EQ(SeekReader(reader.get(), uint32_t(host.origin)), 0);
        const size_t readable = with64 ? host.document.size() : kBefore;
        // Skip cannot be used here: it would index the document with the absolute offset, which
        // starts near 4 GiB.
        for (size_t i = 0; i < readable; ++i)
            ASSERT_EQ(NextByte(reader.get()), ByteAt(host.document, i)) << "byte " << i;
        host.calls.clear();
        EXPECT_EQ(NextByte(reader.get()), kEndOfData);
        // The second fetch shows that the end holds, and that the reader does not start over from
        // a wrapped offset.
        EXPECT_EQ(NextByte(reader.get()), kEndOfData);
        // The space after "seek" matches the 32-bit call alone; "seek64 0 ..." does not contain
        // it.
        for (const std::string& call : host.calls)
            EXPECT_EQ(call.find("seek "), std::string::npos) << call;
    }
}

// A named lookup returns to its place after the name in 64 bits.
TEST_F(ByteReaderTest, AReturnPast4GiBIsNotGivenToThe32BitSeek) {
    const uint64_t place = (uint64_t(1) << 32) + 100;
    for (bool with64 : {true, false}) {
        SCOPED_TRACE(with64 ? "64-bit host" : "32-bit host");
        ScriptedHost host(Pattern(kBuffer));
        // Puts the place at document byte 10, the byte expected after the return.
        host.origin = place - 10;
        if (!with64) {
            host.RemoveSeek64();
            host.RemoveTell64();
        }
        Reader reader = Open(host);
        EXPECT_EQ(ReturnReader(reader.get(), place), 0);
        // The return only notes the place and answers 0; the host is moved by the next fetch,
        // which is where a 32-bit host shows the end of the data.
        EXPECT_TRUE(host.calls.empty());
        if (with64) {
            EXPECT_EQ(NextByte(reader.get()), ByteAt(host.document, 10));
            EXPECT_EQ(host.calls, (Calls{"getInfo 24", "tell64",
                                         "seek64 0 " + std::to_string(place), "read 1024"}));
        } else {
            EXPECT_EQ(NextByte(reader.get()), kEndOfData);
            // The refill gives up right after the query: it neither asks for the position nor
            // seeks nor reads.
            EXPECT_EQ(host.calls, Calls{"getInfo 24"});
        }
    }
}

TEST_F(ByteReaderTest, PositioningIsChosenAgainAtEveryRefill) {
    ScriptedHost host(Pattern(3 * kBuffer));
    Reader reader = Open(host);
    Skip(reader.get(), host, kBuffer);
    host.getInfoResult = 1;
    host.calls.clear();
    // Reads exactly the second block, so it causes one refill, made while the query answers 1; the
    // single byte below causes the next, with the answer back at 0.
    Skip(reader.get(), host, kBuffer);
    host.getInfoResult = 0;
    Skip(reader.get(), host, 1);
    EXPECT_EQ(host.calls,
              (Calls{"getInfo 24", "tell", "read 1024", "getInfo 24", "tell64", "read 1024"}));
}

TEST_F(ByteReaderTest, OffsetFollowsEveryByteUpToTheEnd) {
    // The sizes sit on both sides of a block edge: 1023 ends inside the buffer, 1024 fills it
    // exactly, and 1025 leaves one byte for a second block.
    for (size_t size : {0u, 1u, kBuffer - 1, kBuffer, kBuffer + 1, 2 * kBuffer}) {
        SCOPED_TRACE("document of " + std::to_string(size) + " bytes");
        ScriptedHost host(Pattern(size));
        Reader reader = Open(host);
        for (size_t i = 0; i < size; ++i) {
            ASSERT_EQ(NextByte(reader.get()), ByteAt(host.document, i)) << "at " << i;
            ASSERT_EQ(CurrentOffset(reader.get()), i + 1);
        }
        // The end stays the end: every later fetch asks the host again.
        for (int again = 0; again < 2; ++again) {
            host.calls.clear();
            EXPECT_EQ(NextByte(reader.get()), kEndOfData);
            EXPECT_EQ(CurrentOffset(reader.get()), size);
            EXPECT_EQ(host.calls, kPlainRefill);
        }
    }
}

TEST_F(ByteReaderTest, PushBackAfterARefillGivesTheSameByteWithoutAHostCall) {
    ScriptedHost host(Pattern(2 * kBuffer + 5));
    Reader reader = Open(host);
    for (uint32_t blockStart : {0u, kBuffer, 2 * kBuffer}) {
        SCOPED_TRACE("block at " + std::to_string(blockStart));
        // Stops right at the end of the previous block so that the next fetch must refill. Each
        // pass leaves the offset one past its block start, so the later passes skip 1023 bytes,
        // for example 1024 - 1.
        Skip(reader.get(), host, blockStart - CurrentOffset(reader.get()));
        host.calls.clear();
        uint16_t first = NextByte(reader.get());
        EXPECT_EQ(host.calls, kPlainRefill);
        UngetByte(reader.get());
        EXPECT_EQ(CurrentOffset(reader.get()), blockStart);
        host.calls.clear();
        EXPECT_EQ(NextByte(reader.get()), first);
        EXPECT_TRUE(host.calls.empty());
    }
}

// A pushed-back end of data must not bring back bytes of an earlier block.
TEST_F(ByteReaderTest, PushedBackEndOfDataIsDeliveredAgain) {
    for (size_t size : {0u, 5u, kBuffer}) {
        SCOPED_TRACE("document of " + std::to_string(size) + " bytes");
        ScriptedHost host(Pattern(size));
        Reader reader = Open(host);
        Skip(reader.get(), host, size);
        EXPECT_EQ(NextByte(reader.get()), kEndOfData);
        // Taking back the end must not step the offset back: with 1024 bytes that would give
        // offset 1023 and deliver the last byte a second time.
        UngetByte(reader.get());
        EXPECT_EQ(NextByte(reader.get()), kEndOfData);
        EXPECT_EQ(CurrentOffset(reader.get()), size);
    }
}

TEST_F(ByteReaderTest, ReadClaimingMoreThanTheCapacityDeliveredTheCapacity) {
    for (uint32_t claim : {kBuffer + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE("claims " + std::to_string(claim));
        ScriptedHost host(Pattern(3 * kBuffer));
        host.claimedCount = claim;
        Reader reader = Open(host);
        Skip(reader.get(), host, 1);
        host.claimedCount.reset();
        EXPECT_EQ(CurrentOffset(reader.get()), 1u);
        // Starting at offset 1, this takes the 1023 bytes left in the first block and one from the
        // second. Had the claimed count been believed, the reader would run past its buffer
        // instead of refilling.
        Skip(reader.get(), host, kBuffer);  // on into the next block
        EXPECT_EQ(CurrentOffset(reader.get()), kBuffer + 1);
    }
}

// Each failure ends the data without moving the reader: once the host works
// again, the next fetch delivers the byte where the failure struck.
TEST_F(ByteReaderTest, HostFailuresDuringARefillEndTheData) {
    struct Case {
        const char* name;
        bool with64;
        // A plain function pointer, so the lambdas in the table cannot capture and must change the
        // host they are given.
        void (*fail)(ScriptedHost&);
        Calls calls;
    };
    const Case cases[] = {
        {"read fails", true, [](ScriptedHost& h) { h.readResult = 1; }, kPlainRefill},
        {"read fails yet claims bytes", true,
         [](ScriptedHost& h) {
             h.readResult = -1;
             h.claimedCount = 100;
         },
         kPlainRefill},
        {"seek64 fails",
         true,
         [](ScriptedHost& h) {
             h.seekResult = 1;
             // Moves the host away from the next block; left in place it would not be asked to
             // seek, and the failing seek would go untested.
             h.position = 0;
         },
         {"getInfo 24", "tell64", "seek64 0 1024"}},
        {"seek fails",
         false,
         [](ScriptedHost& h) {
             h.seekResult = 1;
             h.position = 0;
         },
         {"getInfo 24", "tell", "seek 0 1024"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host(Pattern(2 * kBuffer));
        if (!c.with64) {
            host.RemoveSeek64();
            host.RemoveTell64();
        }
        Reader reader = Open(host);
        Skip(reader.get(), host, kBuffer);
        c.fail(host);
        host.calls.clear();
        EXPECT_EQ(NextByte(reader.get()), kEndOfData);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(CurrentOffset(reader.get()), kBuffer);

        host.readResult = host.seekResult = 0;
        host.claimedCount.reset();
        // The same reader retries without a new seek by the caller, so the failed refill must have
        // left its offset at 1024.
        EXPECT_EQ(NextByte(reader.get()), ByteAt(host.document, kBuffer));
    }
}

TEST_F(ByteReaderTest, SeekInsideTheBufferMakesNoHostCall) {
    ScriptedHost host(Pattern(3 * kBuffer));
    Reader reader = Open(host);
    Skip(reader.get(), host, 10);
    host.calls.clear();
    // The buffer holds offsets 0 to 1023. Fetching at 1023 uses it up, yet the seek to 10 that
    // follows must still find the block there.
    for (uint32_t offset : {500u, 0u, kBuffer - 1, 10u, 5u}) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        EXPECT_EQ(SeekReader(reader.get(), offset), 0);
        EXPECT_EQ(CurrentOffset(reader.get()), offset);
        EXPECT_EQ(NextByte(reader.get()), ByteAt(host.document, offset));
    }
    EXPECT_TRUE(host.calls.empty());
}

// Outside the buffer the reader always seeks through the 32-bit routine, and
// the refill that follows finds the host in place.
TEST_F(ByteReaderTest, SeekOutsideTheBufferCallsThe32BitSeek) {
    struct Case {
        const char* name;
        size_t fetchedBefore;  // bytes read before the seek
        uint32_t offset;
    };
    // Offset 0 before any read needs a host seek because nothing is buffered yet. After 10 bytes
    // the buffer covers 0 to 1023, so 1024 is just outside; after 1027 bytes it covers 1024 to
    // 2047, so 3 lies behind it. Seeking to the end, 3072, succeeds and the next fetch reports the
    // end.
    const Case cases[] = {
        {"nothing read yet", 0, 0},     {"just past the buffer", 10, kBuffer},
        {"ahead", 10, 2 * kBuffer + 7}, {"behind the buffer", kBuffer + 3, 3},
        {"the end", 10, 3 * kBuffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host(Pattern(3 * kBuffer));
        Reader reader = Open(host);
        Skip(reader.get(), host, c.fetchedBefore);
        host.calls.clear();
        EXPECT_EQ(SeekReader(reader.get(), c.offset), 0);
        EXPECT_EQ(host.calls, Calls{"seek 0 " + std::to_string(c.offset)});
        EXPECT_EQ(CurrentOffset(reader.get()), c.offset);

        host.calls.clear();
        uint16_t expected =
            c.offset < host.document.size() ? ByteAt(host.document, c.offset) : kEndOfData;
        EXPECT_EQ(NextByte(reader.get()), expected);
        EXPECT_EQ(host.calls, kPlainRefill);
    }
}

TEST_F(ByteReaderTest, FailedSeekIsReturnedAndShowsAtTheNextFetch) {
    ScriptedHost host(Pattern(3 * kBuffer));
    Reader reader = Open(host);
    Skip(reader.get(), host, 10);
    host.seekResult = 9;
    EXPECT_EQ(SeekReader(reader.get(), 2000), 9);
    // The reader takes the new offset even though the host refused, so the next refill aims at
    // 2000 and tries the seek again itself.
    EXPECT_EQ(CurrentOffset(reader.get()), 2000u);

    host.calls.clear();
    EXPECT_EQ(NextByte(reader.get()), kEndOfData);
    EXPECT_EQ(host.calls, (Calls{"getInfo 24", "tell64", "seek64 0 2000"}));
    EXPECT_EQ(CurrentOffset(reader.get()), 2000u);

    host.seekResult = 0;
    EXPECT_EQ(NextByte(reader.get()), ByteAt(host.document, 2000));
}

TEST_F(ByteReaderTest, BufferSizeComesFromOption112InKilobytes) {
    struct Case {
        int32_t result;
        uint32_t kilobytes;
        uint32_t bufferSize;
    };
    // Zero, a failed query and sizes too large for 32 bits all give 2048: 4194304 KB is 2^32
    // bytes, which would wrap to 0.
    const Case cases[] = {
        {0, 1, 1024},           {0, 3, 3072}, {0, 0, 2048},  {0, 4194304, 2048},
        {0, 0xFFFFFFFFu, 2048}, {1, 8, 2048}, {-1, 8, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("option answers " + std::to_string(c.result) + " with " +
                     std::to_string(c.kilobytes) + " KB");
        // Set before Open, which is when the option is asked for. It also clears the recorded
        // question, so each case has to see it asked anew.
        g_option = OptionScript{.result = c.result, .kilobytes = c.kilobytes};
        ScriptedHost host(Pattern(10));
        Reader reader = Open(host);
        EXPECT_EQ(g_option.askedOption, 112);
        EXPECT_EQ(g_option.askedSize, 16u);
        EXPECT_EQ(NextByte(reader.get()), ByteAt(host.document, 0));
        EXPECT_EQ(host.calls.back(), "read " + std::to_string(c.bufferSize));
    }
}

TEST_F(ByteReaderTest, DecimalFields) {
    struct Case {
        const char* text;
        int16_t maxDigits;
        uint16_t value;
        size_t consumed;
    };
    // Values are kept modulo 65536: 99999 becomes 34463 and 65536 becomes 0. '/' and ':' are the
    // characters next to '0' and '9', so they test both limits of the digit check.
    const Case cases[] = {
        {"0042x", 4, 42, 4},   {"123", 2, 12, 2}, {"99999", 5, 34463, 5}, {"65536", 5, 0, 5},
        {"12345", 4, 1234, 4}, {"7", 4, 7, 1},    {"", 4, 0, 0},          {"x", 2, 0, 0},
        {"/5", 2, 0, 0},       {":5", 2, 0, 0},   {"\xff", 2, 0, 0},      {"12", 0, 0, 0},
        {"12", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" with at most " + std::to_string(c.maxDigits));
        ScriptedHost host(c.text);
        Reader reader = Open(host);
        EXPECT_EQ(ReadDecimalField(reader.get(), c.maxDigits), c.value);
        EXPECT_EQ(CurrentOffset(reader.get()), c.consumed);
        if (c.maxDigits <= 0) {
            EXPECT_TRUE(host.calls.empty()) << "a field of no digits reads nothing";
        }
        // The character that ended the field must still be there for the next fetch, as the x
        // after 0042 is; byte 0xFF has to arrive as data, not as the end.
        uint16_t next =
            c.consumed < host.document.size() ? ByteAt(host.document, c.consumed) : kEndOfData;
        EXPECT_EQ(NextByte(reader.get()), next);
    }
}

// A field that fills its width at the end of the buffer does not fetch on
// into the next block.
TEST_F(ByteReaderTest, FullDecimalFieldDoesNotReadTheByteAfterIt) {
    // The digits 1234 fill offsets 1020 to 1023, the last four of the buffer, and '5' opens the
    // next block. Reading ahead for a fifth digit would show up as a host call.
    ScriptedHost host(std::string(kBuffer - 4, 'x') + "12345");
    Reader reader = Open(host);
    Skip(reader.get(), host, kBuffer - 4);
    host.calls.clear();
    EXPECT_EQ(ReadDecimalField(reader.get(), 4), 1234);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(NextByte(reader.get()), '5');
}

}  // namespace

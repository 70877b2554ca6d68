// The in-memory HostIo's faults, as the filter meets them: the reliability
// tests and the fuzz targets lean on each one meaning what it says.
#include "host/driver/memory_host_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using driver::IoFlavour;
using driver::MemoryHostIo;

// One read of up to 8 bytes: the result, the count reported, the bytes and
// where the object then stands.
struct ReadOutcome {
    int32_t result;
    uint32_t reported;
    std::string bytes;
    uint64_t position;
};

// The object must be new and standing at 0, because the bytes are measured by how far its position
// has moved.
ReadOutcome ReadEight(MemoryHostIo& m) {
    char buffer[8] = {};
    uint32_t reported = 0;
    HostIo* io = m.io();
    const int32_t result = io->read(io, buffer, sizeof buffer, &reported);
    // The reported count can't size the string: with 9000 claimed it would run far past the
    // buffer. The position still says 8, and the minimum keeps the length within the buffer.
    const uint32_t shown = std::min<uint32_t>(uint32_t(m.position), sizeof buffer);
    return {result, reported, std::string(buffer, result == 0 ? shown : 0), m.position};
}

TEST(MemoryHostIo, ReadFaultsChangeWhatTheFilterIsTold) {
    const std::string document = "0123456789";
    struct Case {
        const char* what;
        void (*set)(driver::IoFaults&);
        ReadOutcome expected;
    };
    const Case cases[] = {
        {"plain", [](driver::IoFaults&) {}, {0, 8, "01234567", 8}},
        {"short", [](driver::IoFaults& f) { f.readLimit = 3; }, {0, 3, "012", 3}},
        {"failing",
         [](driver::IoFaults& f) {
             f.readResult = 4;
             f.claimed = 77;
         },
         {4, 77, "", 0}},
        {"claiming more", [](driver::IoFaults& f) { f.claimed = 9000; }, {0, 9000, "01234567", 8}},
        {"fuse blown", [](driver::IoFaults& f) { f.fuse = 0; }, {1, 0, "", 0}},
    };
    for (const Case& c : cases) {
        MemoryHostIo m(document);
        c.set(m.faults);
        const ReadOutcome got = ReadEight(m);
        EXPECT_EQ(got.result, c.expected.result) << c.what;
        EXPECT_EQ(got.reported, c.expected.reported) << c.what;
        EXPECT_EQ(got.bytes, c.expected.bytes) << c.what;
        EXPECT_EQ(got.position, c.expected.position) << c.what;
        EXPECT_EQ(m.counts.reads, 1u) << c.what;
    }
}

TEST(MemoryHostIo, SeekAndTellFaults) {
    const std::string document = "0123456789";
    MemoryHostIo m(document, IoFlavour::k64);
    HostIo* io = m.io();
    // This fault acts on seek alone: seek64 below succeeds and moves to 4 while it is still set.
    m.faults.seekResult = 5;
    EXPECT_EQ(io->seek(io, 0, 4), 5);
    EXPECT_EQ(m.position, 0u);  // a failed seek does not move
    EXPECT_EQ(io->seek64(io, 0, 4), 0);
    EXPECT_EQ(m.position, 4u);
    m.faults.seekResult = 0;
    // A seek that succeeds now answers with its offset, so the 6 below is no failure.
    m.faults.seekAnswersOffset = true;
    EXPECT_EQ(io->seek(io, 0, 6), 6);
    EXPECT_EQ(m.position, 6u);
    EXPECT_EQ(io->seek(io, 1, 2), 1);  // only from the start of the file

    // The value needs 33 bits, so tell can pass on only the low 32, 0x23456789, while tell64 gives
    // all of it. The real position stays 6.
    m.faults.told = 0x123456789;
    uint32_t told32 = 0;
    uint64_t told64 = 0;
    io->tell(io, &told32);
    io->tell64(io, &told64);
    EXPECT_EQ(told32, 0x23456789u);
    EXPECT_EQ(told64, 0x123456789u);
    EXPECT_EQ(m.position, 6u);
}

TEST(MemoryHostIo, FlavourAndTheHookSeeEveryCall) {
    const std::string document = "abc";
    MemoryHostIo narrow(document);
    HostIo* io = narrow.io();
    EXPECT_EQ(io->seek64, nullptr);
    EXPECT_EQ(io->tell64, nullptr);
    EXPECT_EQ(io->getInfo(io, driver::kPositioningQuery, nullptr), 1);

    MemoryHostIo wide(document, IoFlavour::k64);
    io = wide.io();
    std::string calls;
    wide.beforeCall = [&](const driver::IoCall& call) {
        calls += std::to_string(int(call.routine)) + ":" + std::to_string(call.value) + " ";
        if (call.routine == driver::IoRoutine::kGetInfo) wide.faults.infoAnswer = 1;
    };
    EXPECT_EQ(io->getInfo(io, driver::kPositioningQuery, nullptr), 1);
    char buffer[4];
    uint32_t delivered = 0;
    io->read(io, buffer, 4, &delivered);
    io->seek64(io, 0, 2);
    EXPECT_EQ(calls, "3:0 0:4 4:2 ");
    EXPECT_EQ(wide.counts.Total(), 3u);
    EXPECT_EQ(wide.bytesDelivered, 3u);
}

}  // namespace

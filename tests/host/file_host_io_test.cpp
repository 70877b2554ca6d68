#include "host/driver/file_host_io.h"

#include <gtest/gtest.h>

#include "test_files.h"

namespace {

using driver::FileHostIo;
using driver::IoFlavour;

std::unique_ptr<FileHostIo> OpenFile(const TempFile& file, IoFlavour flavour) {
    std::string error;
    auto io = FileHostIo::Open(file.path(), flavour, error);
    EXPECT_NE(io, nullptr) << error;
    return io;
}

TEST(FileHostIo, ReadsFromItsOwnPositionAndCountsEveryCall) {
    TempFile file("0123456789");
    auto io = OpenFile(file, IoFlavour::k32);
    HostIo* h = io->io();
    char buffer[16] = {};
    uint32_t delivered = 99;

    EXPECT_EQ(h->read(h, buffer, 4, &delivered), 0);
    EXPECT_EQ(delivered, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(h->read(h, buffer, 16, &delivered), 0);
    EXPECT_EQ(delivered, 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(h->read(h, buffer, 16, &delivered), 0);  // at the end: nothing, still 0
    EXPECT_EQ(delivered, 0u);

    uint32_t position = 0;
    EXPECT_EQ(h->seek(h, 0, 20), 0);  // past the end
    h->tell(h, &position);
    EXPECT_EQ(position, 20u);
    EXPECT_EQ(h->read(h, buffer, 16, &delivered), 0);
    EXPECT_EQ(delivered, 0u);
    EXPECT_EQ(h->seek(h, 0, 2), 0);
    EXPECT_EQ(h->read(h, buffer, 3, &delivered), 0);
    EXPECT_EQ(std::string(buffer, delivered), "234");
    h->tell(h, &position);
    EXPECT_EQ(position, 5u);

    EXPECT_EQ(io->counts.reads, 5u);
    EXPECT_EQ(io->counts.seeks, 2u);
    EXPECT_EQ(io->counts.tells, 2u);
    EXPECT_EQ(io->counts.infos, 0u);
}

TEST(FileHostIo, ThirtyTwoBitFlavourOffersNoSixtyFourBitRoutines) {
    TempFile file("x");
    auto io = OpenFile(file, IoFlavour::k32);
    HostIo* h = io->io();
    EXPECT_EQ(h->seek64, nullptr);
    EXPECT_EQ(h->tell64, nullptr);
    EXPECT_NE(h->getInfo(h, 24, nullptr), 0);
    EXPECT_EQ(io->counts.infos, 1u);
}

TEST(FileHostIo, SixtyFourBitFlavourCountsItsRoutinesApart) {
    TempFile file("0123456789");
    auto io = OpenFile(file, IoFlavour::k64);
    HostIo* h = io->io();
    ASSERT_NE(h->seek64, nullptr);
    ASSERT_NE(h->tell64, nullptr);
    EXPECT_EQ(h->getInfo(h, 24, nullptr), 0);

    uint64_t position = 0;
    EXPECT_EQ(h->seek64(h, 0, 7), 0);
    h->tell64(h, &position);
    EXPECT_EQ(position, 7u);
    char buffer[8];
    uint32_t delivered = 0;
    EXPECT_EQ(h->read(h, buffer, 8, &delivered), 0);
    EXPECT_EQ(std::string(buffer, delivered), "789");
    EXPECT_EQ(h->seek64(h, 0, uint64_t(1) << 40), 0);  // far past the end
    EXPECT_EQ(h->read(h, buffer, 8, &delivered), 0);
    EXPECT_EQ(delivered, 0u);

    EXPECT_EQ(io->counts.seeks64, 2u);
    EXPECT_EQ(io->counts.tells64, 1u);
    EXPECT_EQ(io->counts.infos, 1u);
    EXPECT_EQ(io->counts.reads, 2u);
    EXPECT_EQ(io->counts.seeks, 0u);
    EXPECT_EQ(io->counts.tells, 0u);
}

TEST(FileHostIo, RefusesWhatItCannotOpen) {
    std::string error;
    EXPECT_EQ(FileHostIo::Open("/nonexistent/file.msc", IoFlavour::k32, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/file.msc"), std::string::npos);
    EXPECT_EQ(FileHostIo::Open(::testing::TempDir(), IoFlavour::k32, error), nullptr);
}

}  // namespace

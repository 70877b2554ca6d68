#include "host/driver/file_host_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "test_files.h"

namespace {

using driver::FileHostIo;
using driver::IoFlavour;

// Uses EXPECT because an ASSERT can stand only in a function that returns void.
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
    // Starts at a value no read here delivers, which shows that the routine sets it.
    uint32_t delivered = 99;

    EXPECT_EQ(h->read(h, buffer, 4, &delivered), 0);
    EXPECT_EQ(delivered, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Asks for 16 bytes where 6 are left: a short read still returns 0, and only delivered tells
    // how much came.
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

    // The totals include the calls that delivered nothing: reads of 4, 16, 16, 16 and 3 bytes make
    // five.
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
    // The same query returns 0 in the 64 bit flavour. It is counted even when the answer is a
    // refusal.
    EXPECT_NE(h->getInfo(h, 24, nullptr), 0);
    EXPECT_EQ(io->counts.infos, 1u);
}

TEST(FileHostIo, SixtyFourBitFlavourCountsItsRoutinesApart) {
    TempFile file("0123456789");
    auto io = OpenFile(file, IoFlavour::k64);
    HostIo* h = io->io();
    // ASSERT stops the test here, since the calls below go through these pointers.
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
    // 2^40 has its low 32 bits all zero. An offset cut to 32 bits would land at 0 and the next
    // read would deliver 8 bytes instead of none.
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
    // A folder exists, yet it is refused in the same way as a missing file.
    EXPECT_EQ(FileHostIo::Open(::testing::TempDir(), IoFlavour::k32, error), nullptr);
}

// A FIFO is refused by what stat says: opening it would release a writer
// that waits on it (here: a writer that would block for ever).
TEST(FileHostIo, AFifoIsRefusedWithoutBeingOpened) {
    const std::string fifo =
        ::testing::TempDir() + "file_host_io_test-" + std::to_string(getpid()) + ".fifo";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_EQ(FileHostIo::Open(fifo, IoFlavour::k32, error), nullptr);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // Nobody opened it for reading: a non-blocking writer finds no reader.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer, -1);
    EXPECT_EQ(errno, ENXIO);
    if (writer >= 0) close(writer);
    unlink(fifo.c_str());
}

// Standard input from a pipe is read only up to the limit.
TEST(FileHostIo, StandardInputStopsAtTheLimit) {
    const int saved = dup(STDIN_FILENO);
    for (const size_t size : {size_t(100), size_t(101), size_t(200000)}) {
        SCOPED_TRACE(size);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        std::thread writer([&] {
            const std::string bytes(size, 'x');
            // The reader may stop early: the rest fails with EPIPE.
            signal(SIGPIPE, SIG_IGN);
            [[maybe_unused]] ssize_t n = write(ends[1], bytes.data(), bytes.size());
            close(ends[1]);
        });
        if (ends[0] != STDIN_FILENO) {
            dup2(ends[0], STDIN_FILENO);
            close(ends[0]);
        }
        std::string error;
        const int fd = driver::OpenStandardInput(error, 100);
        close(STDIN_FILENO);  // the writer stops when the reader has
        writer.join();
        if (size <= 100) {
            EXPECT_GE(fd, 0) << error;
            EXPECT_EQ(lseek(fd, 0, SEEK_END), off_t(size));
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, driver::kTooLarge);
        }
        if (fd >= 0) close(fd);
    }
    dup2(saved, STDIN_FILENO);
    close(saved);
}

}  // namespace

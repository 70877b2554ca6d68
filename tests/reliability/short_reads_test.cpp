// A host whose reads deliver only a few bytes at a time, as a pipe does,
// gives every fetch a buffer that ends soon after it: control lines and their
// letters are cut at every place. The reading must be the same as with reads
// that fill the buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reading.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(ShortReads, EveryReadLengthGivesTheTraceOfFullReads) {
    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(MSF_SAMPLES_DIR))
        if (entry.path().extension() == ".msc") samples.push_back(entry.path());
    ASSERT_FALSE(samples.empty());

    driver::TracePlan returns;
    returns.seeks = {{2, 1}, {4, 0}, {6, 5}};
    struct Run {
        std::string breaks;
        driver::TracePlan plan;
    };
    const Run runs[] = {{"0", {}}, {"1", returns}, {"011", returns}};

    for (const fs::path& sample : samples) {
        const std::string document = Contents(sample);
        for (const Run& run : runs) {
            const std::string expected = Read(document, run.breaks, run.plan).trace;
            for (uint32_t limit : {1u, 2u, 3u, 5u, 7u}) {
                driver::MemoryHostIo io(document);
                io.faults.readLimit = limit;
                EXPECT_EQ(Read(io, run.breaks, run.plan).trace, expected)
                    << sample.filename() << ", breaks " << run.breaks << ", reads of " << limit;
            }
        }
    }
}

}  // namespace
}  // namespace reliability

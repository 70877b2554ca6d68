// Many instances: threads that each read their own documents through their
// own instances and readers, all at once, get exactly the traces that one
// thread gets. The tsan preset runs this under ThreadSanitizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/driver/file_host_io.h"
#include "reading.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

struct Job {
    fs::path document;
    driver::IoFlavour flavour;
    std::string breaks;
    driver::TracePlan plan;
};

// The trace host's whole run, its HostIo line included.
std::string TraceOf(const Job& job) {
    std::string error;
    auto io = driver::FileHostIo::Open(job.document.string(), job.flavour, error);
    if (io == nullptr) return error;
    std::ostringstream out;
    driver::TraceWriter writer(out, job.breaks);
    auto session = driver::Session::Start(Filter(), io->io(), writer, error);
    if (session == nullptr) return error;
    session->Trace(writer, job.plan);
    session.reset();
    writer.HostIoLine(io->counts);
    return out.str();
}

// The samples, and one document larger than several buffers, read with a
// few break patterns, returns and both I/O flavours.
std::vector<Job> Jobs(const fs::path& large) {
    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(MSF_SAMPLES_DIR))
        if (entry.path().extension() == ".msc") documents.push_back(entry.path());
    std::sort(documents.begin(), documents.end());
    documents.push_back(large);

    driver::TracePlan returns;
    returns.seeks = {{2, 1}, {4, 0}, {6, 5}};
    std::vector<Job> jobs;
    for (const fs::path& document : documents) {
        jobs.push_back({document, driver::IoFlavour::k32, "0", {}});
        jobs.push_back({document, driver::IoFlavour::k64, "1", returns});
        jobs.push_back({document, driver::IoFlavour::k32, "011", returns});
    }
    return jobs;
}

TEST(Threads, EachInstanceGetsTheTraceThatOneThreadGets) {
    // The letter sample, its body repeated to some 40 kB.
    // Named per process: suites of several builds may run at once.
    const fs::path large = fs::path(testing::TempDir()) /
                           ("reliability-threads-large-" + std::to_string(getpid()) + ".msc");
    {
        std::ifstream in(fs::path(MSF_SAMPLES_DIR) / "letter.msc", std::ios::binary);
        std::string letter((std::istreambuf_iterator<char>(in)), {});
        size_t body = letter.find("*B\r\n") + 4, end = letter.find("*E\r\n");
        std::string document = letter.substr(0, body);
        while (document.size() < 40000) document += letter.substr(body, end - body);
        std::ofstream(large, std::ios::binary) << document << "*E\r\n";
    }
    const std::vector<Job> jobs = Jobs(large);
    std::vector<std::string> expected;
    for (const Job& job : jobs) expected.push_back(TraceOf(job));

    constexpr int kThreads = 8;
    constexpr int kRounds = 3;
    std::vector<std::vector<std::string>> differing(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Each thread starts at a job of its own, so that different
            // documents and steps run side by side.
            for (size_t i = 0; i < kRounds * jobs.size(); ++i) {
                size_t j = (i + 7 * size_t(t)) % jobs.size();
                if (TraceOf(jobs[j]) != expected[j])
                    differing[t].push_back(jobs[j].document.filename().string() + " breaks " +
                                           jobs[j].breaks);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(differing[t].empty()) << "thread " << t << ": " << differing[t].front();
    fs::remove(large);
}

}  // namespace
}  // namespace reliability

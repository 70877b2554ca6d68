#include "bench/floor_loop.h"

#include <benchmark/benchmark.h>

#include "bench/filter_host.h"
#include "input/byte_reader.h"

namespace bench {
namespace {

// Where the floor finds its routine, as the filter finds its own in the
// instance: loaded again for every call.
struct CharRoutine {
    ReportCharFn report;
    uint32_t user1;
    uint32_t user2;
};

CharRoutine charRoutine = {QuietReportChar, driver::kUserValue1, driver::kUserValue2};

}  // namespace

// Built twice: into the program as FloorPass, into the floor library as
// FloorPassFromLibrary.
#ifndef MSF_FLOOR_PASS
#define MSF_FLOOR_PASS FloorPass
#endif

uint64_t MSF_FLOOR_PASS(const Document& document, HostIo* io, bool* ok) {
    using manuscript::NextByte;
    ByteReader* reader = manuscript::CreateByteReader(io);
    *ok = reader != nullptr;
    if (reader == nullptr) return 0;
    CharRoutine* sink = &charRoutine;
    benchmark::DoNotOptimize(sink);
    uint64_t sum = 0;
    const std::vector<uint32_t>& runs = document.runs;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i % 2 == 0) {
            for (uint32_t n = runs[i]; n != 0; --n) sum += NextByte(reader);
        } else {
            for (uint32_t n = runs[i]; n != 0; --n)
                sink->report(NextByte(reader), sink->user1, sink->user2);
        }
    }
    manuscript::DestroyByteReader(reader);
    return sum;
}

}  // namespace bench

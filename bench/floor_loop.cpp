#include "bench/floor_loop.h"

#include <benchmark/benchmark.h>

#include "input/byte_reader.h"

namespace bench {
namespace {

// One recorded call, through the routine table loaded again for each call.
void MakeCall(const ReplayCall& call, const QuietRoutines* r) {
    const int32_t* v = call.v;
    switch (call.routine) {
        case Routine::kChar:
            r->reportChar(uint16_t(v[0]), r->user1, r->user2);
            break;
        case Routine::kSpecialChar:
            r->reportSpecialChar(uint16_t(v[0]), r->user1, r->user2);
            break;
        case Routine::kCharHeight:
            r->reportCharHeight(uint16_t(v[0]), r->user1, r->user2);
            break;
        case Routine::kTabStop: {
            const TabStopRecord record = {v[0], v[1], v[2], v[3]};
            r->reportTabStop(&record, r->user1, r->user2);
            break;
        }
        case Routine::kBreak:
            benchmark::DoNotOptimize(
                r->reportBreak(uint16_t(v[0]), uint16_t(v[1]), r->user1, r->user2));
            break;
        case Routine::kSectionStart:
            r->reportSectionStart(v[0], v[1], v[2], r->user1, r->user2);
            break;
        case Routine::kLineSpacing:
            r->reportLineSpacing(v[0], v[1], v[2], v[3], r->user1, r->user2);
            break;
        case Routine::kRegionStart:
            r->reportRegionStart(uint32_t(v[0]), v[1], v[2], r->user1, r->user2);
            break;
        case Routine::kRegionEnd:
            r->reportRegionEnd(uint32_t(v[0]), v[1], r->user1, r->user2);
            break;
        case Routine::kProperty:
            r->reportProperty(v[0], v[1], v[2], v[3], r->user1, r->user2);
            break;
    }
}

}  // namespace

// Built twice: into the program as FloorPass, into the floor library as
// FloorPassFromLibrary.
#ifndef MSF_FLOOR_PASS
#define MSF_FLOOR_PASS FloorPass
#endif

uint64_t MSF_FLOOR_PASS(const Replay& replay, const QuietRoutines* routines, HostIo* io, bool* ok) {
    using manuscript::NextByte;
    ByteReader* reader = manuscript::CreateByteReader(io);
    *ok = reader != nullptr;
    if (reader == nullptr) return 0;
    const QuietRoutines* r = routines;
    benchmark::DoNotOptimize(r);
    // The place in registers across the calls, as the filter keeps it.
    manuscript::ReaderCursor cursor = manuscript::TakeCursor(reader);
    uint64_t sum = 0;
    const ReplayCall* call = replay.calls.data();
    for (const ReplayStep& step : replay.steps) {
        for (uint32_t n = step.silent; n != 0; --n) sum += NextByte(cursor);
        for (uint32_t n = step.characters; n != 0; --n)
            r->reportChar(uint16_t(NextByte(cursor)), r->user1, r->user2);
        for (uint32_t n = step.calls; n != 0; --n) MakeCall(*call++, r);
    }
    manuscript::HandBack(cursor);
    manuscript::DestroyByteReader(reader);
    return sum;
}

}  // namespace bench

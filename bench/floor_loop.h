// The floor: what reading a document costs at the least under the protocol,
// the filter's decisions left out. Every byte the filter fetches is fetched
// through the filter's own buffered reader over the same host I/O object,
// and exactly the filter's own reports on the document (recorded once, see
// replay.h) are made at their places through the same do-nothing routines.
#pragma once

#include <cstdint>

#include "bench/replay.h"
#include "manuscript_filter.h"

namespace bench {

// One pass over the document from offset 0; returns a sum of the bytes so
// that no fetch can be left out. False in ok when the reader could not be made.
uint64_t FloorPass(const Replay& replay, const QuietRoutines* routines, HostIo* io, bool* ok);

// The same pass built into a shared library of its own (libmanuscript_bench_floor),
// which calls the routines in this program as the filter does: a call and its
// return between two objects mapped far apart cost more than within one.
uint64_t FloorPassFromLibrary(const Replay& replay, const QuietRoutines* routines, HostIo* io,
                              bool* ok);

}  // namespace bench

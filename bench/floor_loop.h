// The floor: what reading a document costs at the least under the protocol.
// Every byte is fetched through the filter's own buffered reader over the
// same host I/O object, and each byte for which the filter makes a character
// report gets one indirect call of the same do-nothing routine, with the two
// user values. Nothing else is done: which bytes those are is known
// beforehand (the document's run list).
#pragma once

#include <cstdint>

#include "bench/document_generator.h"
#include "manuscript_filter.h"

namespace bench {

// One pass over the document from offset 0; returns a sum of the bytes so
// that no fetch can be left out. False in ok when the reader could not be made.
uint64_t FloorPass(const Document& document, HostIo* io, bool* ok);

// The same pass built into a shared library of its own (libmanuscript_bench_floor),
// which calls the routine in this program as the filter does: a call and its
// return between two objects mapped far apart cost more than within one.
uint64_t FloorPassFromLibrary(const Document& document, HostIo* io, bool* ok);

}  // namespace bench

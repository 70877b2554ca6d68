// A host I/O object that misbehaves. The first ten bytes are those of the
// document target; then one byte chooses benign (bit 0 clear) or harmful
// misbehaviour and sixteen more script the host, one byte per I/O call,
// cycled; the rest is the document.
//
// Benign: short reads, tells that answer offsets no document has (so the
// reader seeks at every refill), 64-bit positioning chosen afresh at each
// refill. The bytes that arrive are the same, so the trace must be the plain
// host's.
//
// Harmful: failing reads and seeks, reads of nothing in the middle, counts
// above the capacity or above what was delivered, tells with any value. The
// filter must stay within its records, end every scan, and keep its promises.
#include "fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteTaker in({data, size});
    fuzz::HostOptions options = fuzz::TakeHostOptions(in);
    fuzz::Returns returns = fuzz::TakeReturns(in);
    const bool harmful = (in.Take() & 1) != 0;
    options.script = in.Take(16);
    fuzz::Bytes document = in.Rest();

    options.behaviour = harmful ? fuzz::IoBehaviour::kHarmful : fuzz::IoBehaviour::kBenign;
    std::string trace = fuzz::TraceRun(document, options, returns);
    if (!harmful) {
        fuzz::HostOptions plain = options;
        plain.behaviour = fuzz::IoBehaviour::kPlain;
        fuzz::ExpectSameTrace(fuzz::TraceRun(document, plain, returns), trace,
                              "short reads, false tells and a changing flavour");
    }
    return 0;
}

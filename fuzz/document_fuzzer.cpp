// Whole documents. The first ten bytes choose the host: three the reader's
// buffer, the I/O flavour and the answers to paragraph breaks, seven up to
// three returns to earlier marks; the rest is the document. Whatever the
// buffer and flavour, the trace must be the default host's (2 kB, 32-bit).
#include "fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteTaker in({data, size});
    fuzz::HostOptions options = fuzz::TakeHostOptions(in);
    fuzz::Returns returns = fuzz::TakeReturns(in);
    fuzz::Bytes document = in.Rest();

    std::string trace = fuzz::TraceRun(document, options, returns);
    if (options.bufferKb || options.offers64) {
        fuzz::HostOptions byDefault = options;
        byDefault.bufferKb.reset();
        byDefault.offers64 = false;
        fuzz::ExpectSameTrace(fuzz::TraceRun(document, byDefault, returns), trace,
                              "the buffer size or the I/O flavour");
    }
    return 0;
}

// One pass of the filter, or of a floor, over a generated document, for
// instruction counts under callgrind:
//
//   valgrind --tool=callgrind --instr-atstart=no
//       build/bench/bench/manuscript_bench_pass MIX MIB filter|floor|floor-lib
//
// Only the pass itself is counted (the document and the floor's recording
// are made before the instrumentation starts).
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/bench_common.h"
#include "bench/document_generator.h"
#include "bench/filter_host.h"
#include "bench/floor_loop.h"

int main(int argc, char** argv) {
    using namespace bench;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s text|definitions|attributes MIB filter|floor|floor-lib\n",
                     argv[0]);
        return 2;
    }
    Mix mix;
    const std::string_view name = argv[1];
    if (name == MixName(Mix::kTextHeavy))
        mix = Mix::kTextHeavy;
    else if (name == MixName(Mix::kDefinitionHeavy))
        mix = Mix::kDefinitionHeavy;
    else if (name == MixName(Mix::kAttributeHeavy))
        mix = Mix::kAttributeHeavy;
    else
        return 2;
    const Document& doc = CachedDocument(mix, size_t(std::atof(argv[2]) * double(kMiB)));
    const std::string_view pass = argv[3];
    bool ok = true;
    const Replay& replay = RecordedReplay(doc, &ok);
    if (!ok) {
        std::fprintf(stderr, "the recorded reports differ from the filter's\n");
        return 1;
    }
    LoadedFilter();
    uint64_t sum = 0;
    MemoryHostIo io(doc.bytes);
    CALLGRIND_START_INSTRUMENTATION;
    if (pass == "filter") {
        Reading reading(io.io(), Breaks::kGoOn);
        reading.Read();
        ok = reading.documentEnded();
    } else if (pass == "floor") {
        sum = FloorPass(replay, Quiet(), io.io(), &ok);
    } else if (pass == "floor-lib") {
        sum = FloorPassFromLibrary(replay, Quiet(), io.io(), &ok);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("%s %s %zu bytes, %llu reports, sum %llu\n", argv[1], argv[3], doc.bytes.size(),
                (unsigned long long)replay.reports, (unsigned long long)sum);
    return ok ? 0 : 1;
}

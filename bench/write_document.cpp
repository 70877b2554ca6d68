// Writes one generated document: manuscript_bench_document MIX MIB FILE, with
// MIX text, definitions or attributes. For traces of the benchmark documents.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/document_generator.h"

// Generates the whole document in memory before the output file is opened, then writes it in one
// call; exits with 2 for bad arguments and 1 when the file cannot be opened, written or closed.
int main(int argc, char** argv) {
    using namespace bench;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s text|definitions|attributes MIB FILE\n", argv[0]);
        return 2;
    }
    const Mix* mix = nullptr;
    for (const Mix& m : kAllMixes)
        if (MixName(m) == std::string_view(argv[1])) mix = &m;
    char* end = nullptr;
    double mib = std::strtod(argv[2], &end);
    // An end still at the start means no number was read, and a leftover character rejects "16x";
    // fractions pass, so 0.5 asks for 524288 bytes.
    if (mix == nullptr || end == argv[2] || *end != '\0' || mib <= 0) {
        std::fprintf(stderr, "%s: unknown mix or size\n", argv[0]);
        return 2;
    }
    Document doc = GenerateDocument(*mix, size_t(mib * 1024 * 1024));
    std::FILE* out = std::fopen(argv[3], "wb");
    // fclose is checked too, since buffered bytes may be written out only then and a full disk
    // show up there.
    if (out == nullptr ||
        std::fwrite(doc.bytes.data(), 1, doc.bytes.size(), out) != doc.bytes.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}

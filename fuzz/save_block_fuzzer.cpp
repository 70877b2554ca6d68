// A damaged save block. The first three bytes choose the host as in the
// document target. The next byte gives the number of reads before the mark
// (bits 0-3) and whether the 292 bytes after it are the block itself (bit 7)
// or are XORed into the block that VwGetData made at the mark; the rest is
// the document. The block goes back with VwSetData, VwStreamSeek returns to
// it, and reading goes on to the document end, which must come within one
// read per byte.
#include "fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteTaker in({data, size});
    fuzz::HostOptions options = fuzz::TakeHostOptions(in);
    const uint8_t how = in.Take();
    fuzz::Bytes damage = in.Take(MSF_SAVE_BLOCK_SIZE);
    fuzz::Bytes document = in.Rest();

    fuzz::Host host(document, options);
    host.Open();
    fuzz::SaveData block = host.Mark();
    for (int reads = how & 15; reads > 0 && !host.DocumentEnded(); --reads) {
        host.Read();
        block = host.Mark();
    }
    const bool raw = (how & 0x80) != 0;
    for (size_t i = 0; i < damage.size(); ++i) block[i] = raw ? damage[i] : block[i] ^ damage[i];

    host.SetDamaged();
    host.Seek(block);
    for (size_t reads = 0; reads <= document.size() + 1; ++reads) {
        host.Read();
        host.Mark();
        if (host.DocumentEnded()) return 0;
    }
    fuzz::Fail("more reads than bytes after a return to a damaged block");
}

// UTGetGlobalOption lives here. The filter imports it weakly and finds it in
// the program at dlopen time; the core's link options export it from every
// program built on the core.
#include "host/driver/global_option.h"

#include <atomic>
#include <cstring>

#include "manuscript_filter.h"

namespace driver {
namespace {

// The kB value, or kNotSet; one word so that readers in any thread see a whole setting.
constexpr uint64_t kNotSet = UINT64_MAX;
std::atomic<uint64_t> bufferKb{kNotSet};

}  // namespace

void SetBufferKbOption(std::optional<uint32_t> kilobytes) {
    bufferKb.store(kilobytes ? *kilobytes : kNotSet, std::memory_order_relaxed);
}

std::optional<uint32_t> BufferKbOption() {
    uint64_t value = bufferKb.load(std::memory_order_relaxed);
    if (value == kNotSet) return std::nullopt;
    return uint32_t(value);
}

}  // namespace driver

// Option 112 writes the kB as the first 32-bit word of the result and
// returns 0; every other option, an unset one and a result area of less
// than four bytes return 1.
extern "C" int32_t UTGetGlobalOption(int32_t option, void* result, uint32_t* resultSize) {
    if (option != driver::kBufferSizeOption || result == nullptr || resultSize == nullptr ||
        *resultSize < sizeof(uint32_t))
        return 1;
    std::optional<uint32_t> kilobytes = driver::BufferKbOption();
    if (!kilobytes) return 1;
    std::memcpy(result, &*kilobytes, sizeof *kilobytes);
    return 0;
}

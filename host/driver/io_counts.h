// What every host I/O object of ours shares: the choice of 32- or 64-bit
// positioning it offers the filter, and the count of the calls it answered.
#pragma once

#include <cstdint>

namespace driver {

// k32: seek64 and tell64 are null and getInfo 24 answers 1.
// k64: they are present and getInfo 24 answers 0.
enum class IoFlavour { k32, k64 };

struct HostIoCounts {
    uint64_t reads = 0;
    uint64_t seeks = 0;
    uint64_t tells = 0;
    uint64_t infos = 0;
    uint64_t seeks64 = 0;
    uint64_t tells64 = 0;

    uint64_t Total() const { return reads + seeks + tells + infos + seeks64 + tells64; }
};

// The getInfo query that asks for 64-bit positioning.
inline constexpr int32_t kPositioningQuery = 24;

}  // namespace driver

// What the benchmarks share: document sizes, and the spread of repeated runs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/document_generator.h"

namespace bench {

inline constexpr int64_t kMiB = int64_t(1) << 20;

// MSF_BENCH_BIG=1 adds the 256 MiB documents; without it a run stays within
// a few minutes.
inline bool BigRun() {
    const char* value = std::getenv("MSF_BENCH_BIG");
    return value != nullptr && value[0] == '1';
}

// Document sizes in MiB for the sequential figures.
inline std::vector<int64_t> ReadingSizesMiB() {
    if (BigRun()) return {1, 16, 256};
    return {1, 16};
}

// The size for the figures measured on one large document.
inline int64_t LargeSizeMiB() {
    return BigRun() ? 256 : 16;
}

// Min and max beside the library's mean, median and deviation, so that a
// median can be given with its spread.
inline void AddSpread(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        double m = v.front();
        for (double x : v) m = x < m ? x : m;
        return m;
    });
    b->ComputeStatistics("max", [](const std::vector<double>& v) {
        double m = v.front();
        for (double x : v) m = x > m ? x : m;
        return m;
    });
}

}  // namespace bench

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <ctime>

namespace lw {

// The line bench_startup reads: "lw-frame-timing shown <CLOCK_MONOTONIC nanoseconds>" on
// standard error. Header-only, so that the benchmark's minimal application prints the same.
inline void printFrameTimingLine() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "lw-frame-timing shown %lld\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

} // namespace lw

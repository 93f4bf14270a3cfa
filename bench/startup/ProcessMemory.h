// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include <sys/types.h>

namespace lw::bench {

// What a process holds, in MiB: resident (every mapped page in memory, shared libraries'
// included) and anonymous (its own: heaps, stacks, copied-on-write pages), from
// /proc/PID/smaps_rollup.
struct ProcessMemory {
    double residentMiB = 0;
    double anonymousMiB = 0;
};

// nullopt when the process is gone.
[[nodiscard]] std::optional<ProcessMemory> processMemory(pid_t pid);

// Whether the process has an OpenGL driver mapped (Mesa's GLX vendor library, a DRI or
// gallium driver, LLVM); nullopt when it is gone.
[[nodiscard]] std::optional<bool> mapsOpenGlDriver(pid_t pid);

} // namespace lw::bench

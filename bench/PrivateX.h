// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace lw::bench {

// Runs this program again on a private X server of its own (`runWithXvfb`, the
// tests' run-with-xvfb), unless it already runs on one (LW_BENCH_PRIVATE_X=1).
inline void ensurePrivateX(char** argv, const char* runWithXvfb) {
    if (qEnvironmentVariable("LW_BENCH_PRIVATE_X") == QStringLiteral("1"))
        return;
    setenv("LW_BENCH_PRIVATE_X", "1", 1);
    std::vector<char*> args{const_cast<char*>(runWithXvfb)};
    for (char** a = argv; *a; ++a)
        args.push_back(*a);
    args.push_back(nullptr);
    execv(runWithXvfb, args.data());
    std::fprintf(stderr, "%s: cannot run %s\n", argv[0], runWithXvfb);
    std::exit(1);
}

} // namespace lw::bench

// SPDX-License-Identifier: MIT
#pragma once

#include "runner/QuickRendererChoice.h"

#include <cstdio>

namespace lw::bench {

// The renderer LanternWise draws with on this machine, for a benchmark that shows the real
// views in its own process: chosen as the application's start chooses it, before the
// first window.
inline void drawWithTheApplicationsRenderer() {
    QuickRendererChoice::decide(QuickRendererChoice::thisMachine()).apply();
}

// The same choice as a line of the figures, so that they say what they measured.
inline void printTheApplicationsRenderer() {
    const QuickRendererChoice choice = QuickRendererChoice::decide(QuickRendererChoice::thisMachine());
    std::printf("renderer: %s\n", qPrintable(choice.reason()));
    std::fflush(stdout);
}

} // namespace lw::bench

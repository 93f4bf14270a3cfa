// SPDX-License-Identifier: MIT
#pragma once

class QQuickWindow;

namespace lw {

// For benchmarks: with LW_FRAME_TIMING set in the environment, writes a line to standard
// error once the window has drawn its first frame after each show,
//   lw-frame-timing shown <CLOCK_MONOTONIC nanoseconds>
// so that another process can measure start-up and summon latency against the same clock.
// Without the variable nothing is connected and nothing is printed.
void reportFrameTimingIfRequested(QQuickWindow& window);

} // namespace lw

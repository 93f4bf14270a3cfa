// SPDX-License-Identifier: MIT
#include "runner/FrameTimingReport.h"

#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>

namespace lw {

void reportFrameTimingIfRequested(QQuickWindow& window) {
    if (qEnvironmentVariableIsEmpty("LW_FRAME_TIMING"))
        return;
    // frameSwapped comes from the render thread when the scene graph has one.
    auto pending = std::make_shared<std::atomic_bool>(false);
    QObject::connect(&window, &QWindow::visibleChanged, &window, [pending](bool visible) {
        if (visible)
            pending->store(true);
    });
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [pending] {
            if (!pending->exchange(false))
                return;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "lw-frame-timing shown %lld\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stderr);
        },
        Qt::DirectConnection);
}

} // namespace lw

// SPDX-License-Identifier: MIT
#include "runner/FrameTimingReport.h"

#include "runner/FrameTimingLine.h"

#include <QQuickWindow>

#include <atomic>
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
            if (pending->exchange(false))
                printFrameTimingLine();
        },
        Qt::DirectConnection);
}

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

namespace lw::test {

// Runs the event loop until it has nothing left to do: every posted event delivered, the
// objects given to deleteLater() gone, every timer that is due fired. A negative check
// ("nothing else was written") comes after it, instead of after a sleep that only hopes
// the work has had its turn.
inline void processEventsUntilIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int quietRounds = 0;
    for (int round = 0; round < 100000 && quietRounds < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool worked = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
        quietRounds = worked ? 0 : quietRounds + 1;
    }
}

} // namespace lw::test

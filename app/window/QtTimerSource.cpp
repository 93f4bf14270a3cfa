// SPDX-License-Identifier: MIT
#include "app/window/QtTimerSource.h"

#include <QCoreApplication>
#include <QTimer>

namespace lw {

QtTimerSource::QtTimerSource() {
    m_clock.start();
}

qint64 QtTimerSource::nowMs() const {
    return m_clock.elapsed();
}

void QtTimerSource::singleShot(int ms, QObject* context, std::function<void()> callback) {
    // The application object stands in for "no context": the call then lives as long
    // as the event loop does.
    QObject* receiver = context ? context : QCoreApplication::instance();
    QTimer::singleShot(ms, Qt::PreciseTimer, receiver, std::move(callback));
}

} // namespace lw

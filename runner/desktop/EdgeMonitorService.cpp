// SPDX-License-Identifier: MIT
#include "runner/desktop/EdgeMonitorService.h"

#include "engine/log/Logger.h"

#include <QGuiApplication>
#include <QScreen>

namespace lw {

namespace {

// Feeds pointer positions to the zone logic on a timer, together with the primary screen's frame,
// and slows down while nothing changes. The zone calls back into this object for the clock, the
// single-shot dwell timer and the trigger's delivery. The constructor only wires the timers, so
// nothing is polled before start(); stop() ends the polling and drops a pending dwell.
const Logger kEdgeMonitorServiceLog{QStringLiteral("EdgeTriggerHelper")};

// The primary display in device pixels, the unit of the pointer position.
std::optional<QRectF> primaryScreenFrame() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRect g = screen->geometry();
    // Qt scales a screen's size but keeps its origin in device pixels, so only the size is
    // multiplied: 1920 wide at x 3840 with ratio 2 spans 3840 to 7680.
    const double ratio = screen->devicePixelRatio();
    return QRectF(g.x(), g.y(), g.width() * ratio, g.height() * ratio);
}

} // namespace

EdgeMonitorService::EdgeMonitorService(std::function<std::optional<QPoint>()> pointer,
                                       std::function<void(bool)> trigger, QObject* parent)
    : QObject(parent), m_pointer(std::move(pointer)), m_trigger(std::move(trigger)) {
    m_clock.start();
    m_poll.setInterval(kPollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &EdgeMonitorService::poll);
    m_dwell.setSingleShot(true);
    connect(&m_dwell, &QTimer::timeout, this, [this] { m_zone.dwellElapsed(); });
}

bool EdgeMonitorService::start(const std::optional<QVariantMap>& arguments) {
    m_zone.configure(arguments);
    if (!m_pointer)
        return false;
    if (!m_limitNote.isEmpty()) {
        kEdgeMonitorServiceLog.info(m_limitNote);
        m_limitNote.clear();
    }
    m_lastPosition.reset();
    m_unchangedPolls = 0;
    m_poll.setInterval(kPollIntervalMs);
    if (!m_poll.isActive())
        m_poll.start();
    return true;
}

void EdgeMonitorService::stop() {
    m_poll.stop();
    m_zone.reset();
}

void EdgeMonitorService::scheduleDwell(qint64 delayMs) {
    m_dwell.start(int(delayMs));
}

void EdgeMonitorService::sendTrigger(bool onRight) {
    // Bound to this object, so a trigger still queued is dropped if the service is destroyed
    // first.
    QTimer::singleShot(0, this, [this, onRight] {
        if (m_trigger)
            m_trigger(onRight);
    });
}

void EdgeMonitorService::poll() {
    const std::optional<QPoint> position = m_pointer();
    if (position)
        m_zone.handlePoint(QPointF(*position), primaryScreenFrame());
    // A pointer resting inside the zone keeps the fast rate: its dwell is being timed.
    if (position != m_lastPosition || (m_zone.inZone() && m_zone.armed())) {
        m_lastPosition = position;
        m_unchangedPolls = 0;
        if (m_poll.interval() != kPollIntervalMs)
            m_poll.setInterval(kPollIntervalMs);
    } else if (++m_unchangedPolls == kPollsBeforeResting) {
        // Reached once per rest, after 50 unchanged polls of 20 ms; a pointer that stays
        // unreadable counts as unchanged too.
        m_poll.setInterval(kRestingPollIntervalMs);
    }
}

} // namespace lw

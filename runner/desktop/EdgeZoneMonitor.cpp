// SPDX-License-Identifier: MIT
#include "runner/desktop/EdgeZoneMonitor.h"

namespace lw {

namespace {

// Turns pointer positions into edge triggers with two flags: whether the pointer is in the zone
// and whether a trigger is armed. Entering the zone schedules a dwell through the host, or tries
// to fire at once when there is none; firing needs both flags and a cooldown that has passed. It
// disarms the zone, and only leaving or a reset arms it again.
bool isInteger(const QVariant& v) {
    const int type = v.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::UInt ||
           type == QMetaType::ULongLong;
}

} // namespace

void EdgeZoneMonitor::configure(const std::optional<QVariantMap>& arguments) {
    if (arguments) {
        const QVariantMap& args = *arguments;
        if (const QVariant v = args.value(QStringLiteral("onRight")); v.typeId() == QMetaType::Bool)
            m_onRight = v.toBool();
        if (const QVariant v = args.value(QStringLiteral("threshold")); isInteger(v))
            m_threshold = double(v.toLongLong());
        if (const QVariant v = args.value(QStringLiteral("dwellMs")); isInteger(v))
            m_dwellMs = double(v.toLongLong());
        if (const QVariant v = args.value(QStringLiteral("cooldownMs")); isInteger(v))
            m_cooldownMs = double(v.toLongLong());
    }
    reset();
}

void EdgeZoneMonitor::reset() {
    m_armed = true;
    m_inZone = false;
    m_lastTriggerMs.reset();
    m_host.cancelDwell();
}

// Unlike reset(), this keeps the time of the last trigger, so leaving and coming back does not
// shorten the cooldown.
void EdgeZoneMonitor::leave() {
    m_inZone = false;
    m_armed = true;
    m_host.cancelDwell();
}

void EdgeZoneMonitor::handlePoint(const QPointF& point, const std::optional<QRectF>& screen) {
    if (!screen)
        return;
    const double minX = screen->left();
    const double maxX = screen->left() + screen->width();
    const double minY = screen->top();
    const double maxY = screen->top() + screen->height();
    const double x = point.x();
    const double y = point.y();
    if (!(x >= minX && x < maxX && y >= minY && y < maxY)) {
        leave();
        return;
    }
    if (y <= minY + kCornerPadding || y >= maxY - kCornerPadding) {
        leave();
        return;
    }
    // maxX lies outside the screen: on one 1920 wide, the last pixel at x 1919 is 1 from the right
    // edge, while x 0 is 0 from the left.
    const double distance = m_onRight ? maxX - x : x - minX;
    if (distance <= m_threshold) {
        if (!m_inZone) {
            m_inZone = true;
            if (m_dwellMs > 0)
                m_host.scheduleDwell(qint64(m_dwellMs));
            else
                fireIfReady();
        }
    } else if (distance > m_threshold + kHysteresisPadding) {
        // With a threshold of 4, a distance of 9 leaves, while 6 keeps whatever state the pointer
        // had.
        leave();
    }
    // Without a dwell every movement at the edge tries again, so a trigger held back by
    // the cooldown still comes once it has passed.
    if (m_inZone && m_armed && !(m_dwellMs > 0))
        fireIfReady();
}

void EdgeZoneMonitor::fireIfReady() {
    if (!m_inZone || !m_armed)
        return;
    const qint64 now = m_host.nowMs();
    // With a cooldown of 800, a trigger at 1000 holds back one at 1799 and lets one at 1800
    // through.
    if (m_lastTriggerMs && m_cooldownMs > double(now - *m_lastTriggerMs))
        return;
    m_armed = false;
    m_lastTriggerMs = now;
    m_host.cancelDwell();
    m_host.sendTrigger(m_onRight);
}

} // namespace lw

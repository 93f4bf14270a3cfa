// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QRectF>
#include <QVariantMap>

#include <optional>

namespace lw {

// What the zone logic needs of its surroundings: a millisecond clock, one pending dwell
// check and the trigger's delivery. The Qt implementation is EdgeMonitorService.
class EdgeMonitorHost {
  public:
    EdgeMonitorHost() = default;
    EdgeMonitorHost(const EdgeMonitorHost&) = delete;
    EdgeMonitorHost& operator=(const EdgeMonitorHost&) = delete;
    virtual ~EdgeMonitorHost() = default;

    [[nodiscard]] virtual qint64 nowMs() const = 0;
    // Replaces any pending dwell check; the host calls EdgeZoneMonitor::dwellElapsed().
    virtual void scheduleDwell(qint64 delayMs) = 0;
    virtual void cancelDwell() = 0;
    // Delivered on a later turn of the event loop.
    virtual void sendTrigger(bool onRight) = 0;
};

// Decides when the pointer rests against the watched (left or right) edge of the main
// display: within `threshold` of it counts as at the edge, the state holds in a band of
// 4 beyond that (so jitter at the boundary does not re-arm), the top and bottom 24 of
// the screen never count, the pointer must stay `dwellMs` (none when 0 or less) and two
// triggers lie at least `cooldownMs` apart. After a trigger the pointer must leave
// before the next one. Coordinates in the screen's own units; maxima lie outside.
class EdgeZoneMonitor {
  public:
    static constexpr double kHysteresisPadding = 4.0;
    static constexpr double kCornerPadding = 24.0;

    explicit EdgeZoneMonitor(EdgeMonitorHost& host) : m_host(host) {}

    // Applies "onRight" (bool), "threshold", "dwellMs" and "cooldownMs" (integers) where
    // present with that type; anything else keeps the current value. Resets the state.
    void configure(const std::optional<QVariantMap>& arguments);
    // Away and armed, no dwell pending, no trigger remembered.
    void reset();
    // `screen` is the main display's frame, nullopt when there is none (ignored then).
    void handlePoint(const QPointF& point, const std::optional<QRectF>& screen);
    void dwellElapsed() { fireIfReady(); }

    [[nodiscard]] bool onRight() const { return m_onRight; }
    [[nodiscard]] double threshold() const { return m_threshold; }
    [[nodiscard]] double dwellMs() const { return m_dwellMs; }
    [[nodiscard]] double cooldownMs() const { return m_cooldownMs; }
    [[nodiscard]] bool inZone() const { return m_inZone; }
    [[nodiscard]] bool armed() const { return m_armed; }

  private:
    void leave();
    void fireIfReady();

    EdgeMonitorHost& m_host;
    bool m_onRight = true;
    double m_threshold = 4.0;
    double m_dwellMs = 120.0;
    double m_cooldownMs = 800.0;
    bool m_armed = true;
    bool m_inZone = false;
    std::optional<qint64> m_lastTriggerMs;
};

} // namespace lw

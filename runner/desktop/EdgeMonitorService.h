// SPDX-License-Identifier: MIT
#pragma once

#include "runner/desktop/EdgeZoneMonitor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

namespace lw {

// The running pointer monitor: polls the pointer position (X11 gives every client the
// pointer without a permission, so polling needs no grab), feeds it to the zone logic
// with the primary display's frame, and runs its dwell check on a timer. A pointer that
// has not moved for a second is polled five times a second instead of fifty, which keeps
// a hidden window's idle cost low; the first move brings the fast rate back.
class EdgeMonitorService final : public QObject, public EdgeMonitorHost {
    Q_OBJECT

  public:
    static constexpr int kPollIntervalMs = 20;
    static constexpr int kRestingPollIntervalMs = 200;
    // Unchanged positions in a row before the pointer counts as resting.
    static constexpr int kPollsBeforeResting = 50;

    // `pointer` answers the position in the screen's device pixels, nullopt when it
    // cannot be read; an empty `pointer` means the platform has no pointer to watch.
    EdgeMonitorService(std::function<std::optional<QPoint>()> pointer,
                       std::function<void(bool onRight)> trigger, QObject* parent = nullptr);

    // Applies the arguments and resets; false when there is no pointer to watch.
    bool start(const std::optional<QVariantMap>& arguments);
    void stop();
    // Logged once, at the first start: what the pointer watch cannot see here.
    void setLimitNote(QString note) { m_limitNote = std::move(note); }
    [[nodiscard]] bool isRunning() const { return m_poll.isActive(); }
    [[nodiscard]] int pollIntervalMs() const { return m_poll.interval(); }
    [[nodiscard]] const EdgeZoneMonitor& zone() const { return m_zone; }

    [[nodiscard]] qint64 nowMs() const override { return m_clock.elapsed(); }
    void scheduleDwell(qint64 delayMs) override;
    void cancelDwell() override { m_dwell.stop(); }
    void sendTrigger(bool onRight) override;

  private:
    void poll();

    std::function<std::optional<QPoint>()> m_pointer;
    std::function<void(bool)> m_trigger;
    EdgeZoneMonitor m_zone{*this};
    QElapsedTimer m_clock;
    QTimer m_poll;
    QTimer m_dwell;
    std::optional<QPoint> m_lastPosition;
    int m_unchangedPolls = 0;
    QString m_limitNote;
};

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include "engine/channel/MethodCall.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lw {

class MethodChannel;
class WindowActions;

// The screen-edge trigger: starts and stops the runner's pointer monitor as the setting
// and the docked side change, and shows the window when the runner reports the pointer
// resting at the edge (at most once per 600 ms, never during a slide).
class EdgeTriggerHelper final : public QObject {
    Q_OBJECT

  public:
    static constexpr qint64 kMinTriggerGapMs = 600;
    static constexpr int kThreshold = 1;
    static constexpr int kDwellMs = 200;
    static constexpr int kCooldownMs = 800;

    // `nowMs` is the local clock in milliseconds.
    EdgeTriggerHelper(MethodChannel& channel, std::function<qint64()> nowMs, QObject* parent = nullptr);

    void setWindowActions(WindowActions* actions) { m_window = actions; }

    QCoro::Task<void> applyEdgeTrigger(bool enabled, bool onRight);
    void installAppChannelHandler();
    QCoro::Task<bool> requestEdgeMonitorStart(bool onRight);
    QCoro::Task<void> requestEdgeMonitorStop();
    QCoro::Task<MethodResult> onAppChannelCall(MethodCall call);

    [[nodiscard]] bool edgeMonitorRunning() const { return m_running; }

  private:
    MethodChannel& m_channel;
    std::function<qint64()> m_nowMs;
    WindowActions* m_window = nullptr;
    bool m_handlerInstalled = false;
    bool m_running = false;
    std::optional<bool> m_onRight;
    std::optional<qint64> m_lastTriggerAt;
};

} // namespace lw

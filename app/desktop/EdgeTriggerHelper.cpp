// SPDX-License-Identifier: MIT
#include "app/desktop/EdgeTriggerHelper.h"

#include "app/desktop/WindowActions.h"
#include "engine/Errors.h"
#include "engine/channel/MethodChannel.h"
#include "engine/log/Logger.h"

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Turns the edge setting into start and stop calls on a method channel, and turns the trigger call
// that comes back on the same channel into showing the window. applyEdgeTrigger installs the
// incoming handler before it sends anything, then keeps the outcome in m_running, which
// onAppChannelCall checks before it acts. Standard exceptions from the channel or the window are
// logged here and do not reach the caller.
const Logger kEdgeTriggerHelperLog{u"EdgeTriggerHelper"_s};
const QString kStart = u"startEdgeMonitor"_s;
const QString kStop = u"stopEdgeMonitor"_s;
const QString kTrigger = u"edgeTrigger"_s;
const QString kStartFailed = u"Failed to start edge monitor"_s;
const QString kStopFailed = u"Failed to stop edge monitor"_s;
const QString kShowFailed = u"Failed to show window"_s;

QVariantMap startArguments(bool onRight) {
    return QVariantMap{{u"onRight"_s, onRight},
                       {u"threshold"_s, EdgeTriggerHelper::kThreshold},
                       {u"dwellMs"_s, EdgeTriggerHelper::kDwellMs},
                       {u"cooldownMs"_s, EdgeTriggerHelper::kCooldownMs}};
}

} // namespace

EdgeTriggerHelper::EdgeTriggerHelper(MethodChannel& channel, std::function<qint64()> nowMs, QObject* parent)
    : QObject(parent), m_channel(channel), m_nowMs(std::move(nowMs)) {}

QCoro::Task<void> EdgeTriggerHelper::applyEdgeTrigger(bool enabled, bool onRight) {
    installAppChannelHandler();
    if (!enabled) {
        if (m_running)
            co_await requestEdgeMonitorStop();
        m_running = false;
        co_return;
    }
    // A side change while running sends a new start with no stop before it. After a failed start
    // m_running is false, so the next call tries again even for the same side.
    if (!m_running || m_onRight != onRight) {
        const bool ok = co_await requestEdgeMonitorStart(onRight);
        m_running = ok;
        if (ok)
            m_onRight = onRight;
    }
}

void EdgeTriggerHelper::installAppChannelHandler() {
    if (m_handlerInstalled)
        return;
    m_handlerInstalled = true;
    m_channel.setMethodCallHandler([this](MethodCall call) { return onAppChannelCall(std::move(call)); });
}

QCoro::Task<bool> EdgeTriggerHelper::requestEdgeMonitorStart(bool onRight) {
    try {
        const QVariantMap arguments = startArguments(onRight);
        const QVariant answer = co_await m_channel.invokeMethod(kStart, arguments);
        // Only a real boolean counts: the string "true" would convert through toBool, but here it
        // means not started.
        co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
    } catch (const std::exception& e) {
        kEdgeTriggerHelperLog.warning(kStartFailed, errorText(e));
    }
    co_return false;
}

QCoro::Task<void> EdgeTriggerHelper::requestEdgeMonitorStop() {
    try {
        co_await m_channel.invokeMethod(kStop);
    } catch (const std::exception& e) {
        kEdgeTriggerHelperLog.warning(kStopFailed, errorText(e));
    }
}

QCoro::Task<MethodResult> EdgeTriggerHelper::onAppChannelCall(MethodCall call) {
    if (call.method != kTrigger)
        co_return MethodResult::success();
    if (!m_running || !m_window || m_window->slideInProgress())
        co_return MethodResult::success();
    const qint64 now = m_nowMs();
    // The gap runs from the last accepted trigger: after one at 1000, 1599 is dropped and 1600
    // passes. Dropped triggers do not extend it.
    if (m_lastTriggerAt && now - *m_lastTriggerAt < kMinTriggerGapMs)
        co_return MethodResult::success();
    // Set before the await, so a trigger arriving while the window is still being shown is
    // measured against this one.
    m_lastTriggerAt = now;
    try {
        co_await m_window->showWindow();
    } catch (const std::exception& e) {
        kEdgeTriggerHelperLog.warning(kShowFailed, errorText(e));
    }
    co_return MethodResult::success();
}

} // namespace lw

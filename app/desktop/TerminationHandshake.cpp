// SPDX-License-Identifier: MIT
#include "app/desktop/TerminationHandshake.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/DesktopSleep.h"

#include <QObject>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <optional>

namespace lw {

namespace {

const Logger kTerminationHandshakeLog{QStringLiteral("PowerSyncService")};

// Where a detached step reports its outcome; shared so a step that finishes after the
// time-out writes into a live object.
class StepOutcome : public QObject {
    Q_OBJECT
  public:
    bool done = false;
    std::optional<QString> error;
  Q_SIGNALS:
    void finished();
};

QCoro::Task<void> runStep(TerminationHandshake::Disconnect step, std::shared_ptr<StepOutcome> outcome) {
    try {
        co_await step();
    } catch (...) {
        outcome->error = currentErrorText();
    }
    outcome->done = true;
    Q_EMIT outcome->finished();
}

// Runs `step` and waits for it at most `timeout`; answers the failure, if any.
QCoro::Task<std::optional<QString>> runBounded(TerminationHandshake::Disconnect step,
                                               std::chrono::milliseconds timeout) {
    auto outcome = std::make_shared<StepOutcome>();
    runStep(std::move(step), outcome);
    if (!outcome->done)
        co_await qCoro(outcome.get(), &StepOutcome::finished, timeout);
    if (!outcome->done)
        co_return QStringLiteral("Timed out after %1 ms").arg(timeout.count());
    co_return outcome->error;
}

} // namespace

QCoro::Task<void> TerminationHandshake::terminateDesktopApp() {
    if (m_inProgress)
        co_return;
    m_inProgress = true;
    kTerminationHandshakeLog.info(
        QStringLiteral("Desktop termination requested; disconnecting PowerSync before exit"));

    if (m_disconnect) {
        const std::optional<QString> failed = co_await runBounded(m_disconnect, kStepTimeout);
        if (failed)
            kTerminationHandshakeLog.warning(
                QStringLiteral("Failed to disconnect PowerSync during desktop termination"), *failed);
    }

    // Telling the facility returns at once, so its bound cannot be reached; a throwing
    // backend is what makes this step fail.
    bool allowed = false;
    try {
        m_sleep.allowTermination();
        allowed = true;
    } catch (const std::exception& e) {
        kTerminationHandshakeLog.warning(QStringLiteral("Failed to complete desktop termination handshake"),
                                         errorText(e));
    }
    if (!allowed)
        m_inProgress = false;
}

} // namespace lw

#include "TerminationHandshake.moc"

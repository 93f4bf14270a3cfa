// SPDX-License-Identifier: MIT
#include "library/TrashPurgeScheduler.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "engine/Errors.h"
#include "library/LibraryContext.h"
#include "library/LibraryOperations.h"

#include <QPointer>

namespace lw {

namespace {

// Purges expired trash once both lists have loaded, and again each time the timer fires. State
// changes of the two providers pass through onStateChanged() to runNow(), which starts this
// coroutine; its callback clears m_running and counts the run. m_pending records that a load still
// owes a purge, so later state changes with both lists loaded start no further run.
QCoro::Task<> purgeAndReport(QPointer<TrashPurgeScheduler> self, LibraryContext* context, Logger log,
                             std::function<void(bool)> done) {
    bool ok = true;
    try {
        co_await purgeExpiredTrash(*context);
    } catch (const std::exception& e) {
        ok = false;
        log.warning(QStringLiteral("Purging expired trash failed"), errorText(e));
    }
    // The callback holds a bare pointer to the scheduler, which may have been destroyed while the
    // purge was suspended.
    if (self)
        done(ok);
}

} // namespace

TrashPurgeScheduler::TrashPurgeScheduler(LibraryContext& context, QObject* parent)
    : QObject(parent), m_context(context) {
    m_daily.setInterval(kIntervalMs);
    connect(&m_daily, &QTimer::timeout, this, &TrashPurgeScheduler::runNow);
    connect(&m_context.categories, &CategoriesProvider::stateChanged, this,
            &TrashPurgeScheduler::onStateChanged);
    connect(&m_context.prompts, &PromptsProvider::stateChanged, this, &TrashPurgeScheduler::onStateChanged);
    // The lists may already be loaded, in which case no signal needs to come for the first run.
    onStateChanged();
}

void TrashPurgeScheduler::onStateChanged() {
    const bool loaded = m_context.categories.state().loaded && m_context.prompts.state().loaded;
    if (!loaded) {
        // A new source is loading: purge its rows once they are there.
        m_pending = true;
        return;
    }
    if (m_pending)
        runNow();
}

void TrashPurgeScheduler::runNow() {
    if (m_running)
        return;
    m_pending = false;
    // Set before the call because a QCoro task starts at once: a purge that never suspends clears
    // the flag before the call returns.
    m_running = true;
    // Restarts the interval, so the next timed run is counted from this one.
    m_daily.start();
    QPointer<TrashPurgeScheduler> self(this);
    purgeAndReport(self, &m_context, m_log, [this](bool) {
        m_running = false;
        ++m_runs;
        Q_EMIT purged();
    });
}

} // namespace lw

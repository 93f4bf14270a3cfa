// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"

#include <QObject>
#include <QTimer>

namespace lw {

struct LibraryContext;

// Deletes trash older than 30 days. It runs once both lists have loaded (a purge over
// lists still loading finds nothing), again whenever the lists load anew after a change
// of account or table pair, and then every day: the application lives in the tray for
// weeks. Failures are logged; the next run tries again.
class TrashPurgeScheduler : public QObject {
    Q_OBJECT

  public:
    static constexpr int kIntervalMs = 24 * 60 * 60 * 1000;

    explicit TrashPurgeScheduler(LibraryContext& context, QObject* parent = nullptr);

    // Completed purges, for the start-up check.
    [[nodiscard]] int runs() const { return m_runs; }

  Q_SIGNALS:
    void purged();

  private:
    void onStateChanged();
    void runNow();

    LibraryContext& m_context;
    Logger m_log{QStringLiteral("TrashPurge")};
    QTimer m_daily;
    bool m_pending = true;
    bool m_running = false;
    int m_runs = 0;
};

} // namespace lw

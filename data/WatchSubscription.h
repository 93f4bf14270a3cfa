// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>

namespace lw {

class AppDatabase;

// Keeps a watch query running; destroying it (or cancel()) stops it, and no row list
// is delivered after that.
class WatchSubscription {
  public:
    WatchSubscription(AppDatabase* database, quint64 id) : m_database(database), m_id(id) {}
    ~WatchSubscription() { cancel(); }

    WatchSubscription(const WatchSubscription&) = delete;
    WatchSubscription& operator=(const WatchSubscription&) = delete;

    void cancel();

  private:
    QPointer<AppDatabase> m_database;
    quint64 m_id;
};

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace lw::test {

// Every record published to the log root while it lives, formatted as it would be printed.
// Other threads (the database's, workers) log while the test reads: each side holds the
// lock.
class CapturedLog {
  public:
    CapturedLog() {
        LogRoot::setThreshold(LogLevel::All);
        LogRoot::setSink([this](const LogRecord& record) {
            const QString line = formatLogRecord(record);
            const QMutexLocker lock(&m_mutex);
            m_lines.append(line);
        });
    }
    ~CapturedLog() { LogRoot::setSink(printLogRecord); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    [[nodiscard]] QStringList lines() const {
        const QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    [[nodiscard]] QString all() const { return lines().join(u'\n'); }
    [[nodiscard]] bool contains(const QString& text) const {
        const QStringList copy = lines();
        return std::any_of(copy.begin(), copy.end(), [&](const QString& l) { return l.contains(text); });
    }

  private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace lw::test

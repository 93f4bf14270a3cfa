// SPDX-License-Identifier: MIT
#include "sync/backend/SessionClock.h"

#include <QDateTime>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace lw {

namespace {

qint64 systemWallMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Boot time counts the time the machine slept too: a token's lifetime runs on then.
qint64 systemElapsedMs() {
#ifdef CLOCK_BOOTTIME
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

SessionClock::SessionClock() : SessionClock(systemWallMs, systemElapsedMs) {}

SessionClock::SessionClock(Source wallMs) : SessionClock(std::move(wallMs), systemElapsedMs) {}

SessionClock::SessionClock(Source wallMs, Source elapsedMs)
    : m_wall(std::move(wallMs)), m_elapsed(std::move(elapsedMs)) {}

bool SessionClock::learnFromDateHeader(const QByteArray& date, qint64 receivedWallMs) {
    if (date.isEmpty())
        return false;
    // "Tue, 15 Nov 1994 08:12:31 GMT": RFC 2822's form, but with the zone HTTP names
    // instead of an offset (which Qt's reading wants).
    QString text = QString::fromLatin1(date).trimmed();
    if (text.endsWith(QLatin1String(" GMT")) || text.endsWith(QLatin1String(" UTC"))) {
        text.chop(3);
        text += QLatin1String("+0000");
    }
    const QDateTime server = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!server.isValid())
        return false;
    // The header counts whole seconds: the middle of that second is nearest on average.
    m_serverOffsetMs = server.toMSecsSinceEpoch() + 500 - receivedWallMs;
    return true;
}

qint64 SessionClock::serverNowSeconds() const {
    const qint64 now = wallMs() + m_serverOffsetMs.value_or(0);
    return now >= 0 ? now / 1000 : -((-now + 999) / 1000);
}

bool SessionClock::isFarOff() const {
    return m_serverOffsetMs && std::llabs(*m_serverOffsetMs) > farOffSeconds * 1000;
}

} // namespace lw

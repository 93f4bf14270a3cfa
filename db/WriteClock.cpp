// SPDX-License-Identifier: MIT
#include "db/WriteClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <time.h>

namespace lw {

namespace {

qint64 systemWall() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// CLOCK_BOOTTIME goes on while the machine sleeps (the monotonic clock stops) and, like
// it, never jumps when the wall clock is set.
qint64 systemElapsed() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

} // namespace

WriteClock& WriteClock::instance() {
    static WriteClock clock;
    return clock;
}

WriteClock::WriteClock() : m_wall(systemWall), m_elapsed(systemElapsed) {}

qint64 WriteClock::correctedNowLocked() const {
    if (m_serverMinusElapsed)
        return m_elapsed() + *m_serverMinusElapsed;
    return m_wall() + m_assumedOffset;
}

qint64 WriteClock::stamp() {
    const std::lock_guard lock(m_mutex);
    m_last = std::max(correctedNowLocked(), m_last + 1);
    return m_last;
}

QString WriteClock::stampText() {
    return utcText(stamp());
}

void WriteClock::observe(qint64 stamp) {
    const std::lock_guard lock(m_mutex);
    if (stamp <= m_last || stamp > std::max(correctedNowLocked(), m_last) + observeLeadMicros)
        return;
    m_last = stamp;
}

void WriteClock::learnServerTime(qint64 serverTime, qint64 sentAt, qint64 receivedAt) {
    if (receivedAt < sentAt)
        return;
    const std::lock_guard lock(m_mutex);
    const qint64 roundTrip = receivedAt - sentAt;
    // The server read its clock somewhere within the round trip; its middle is the best
    // guess. A later answer replaces an earlier one unless its round trip was much
    // longer (a slow answer says less about when the server read its clock), so a clock
    // that drifts or a server whose time was set is followed.
    const qint64 estimate = serverTime - (sentAt + roundTrip / 2);
    if (m_serverMinusElapsed && roundTrip > 4 * std::max<qint64>(m_lastRoundTrip, 2000) &&
        std::abs(estimate - *m_serverMinusElapsed) <= roundTrip)
        return;
    m_serverMinusElapsed = estimate;
    m_lastRoundTrip = roundTrip;
    // Stamps given before, by a wall clock that ran ahead, must not hold every later
    // write of this device in the future: the backend has bounded those to its time.
    const qint64 corrected = correctedNowLocked();
    if (m_last > corrected + observeLeadMicros)
        m_last = corrected;
}

qint64 WriteClock::elapsedNow() const {
    const std::lock_guard lock(m_mutex);
    return m_elapsed();
}

std::optional<qint64> WriteClock::serverOffset() const {
    const std::lock_guard lock(m_mutex);
    if (!m_serverMinusElapsed)
        return std::nullopt;
    return m_elapsed() + *m_serverMinusElapsed - m_wall();
}

void WriteClock::assumeServerOffset(qint64 offset) {
    const std::lock_guard lock(m_mutex);
    m_assumedOffset = offset;
}

void WriteClock::setSources(Source wall, Source elapsed) {
    const std::lock_guard lock(m_mutex);
    m_wall = std::move(wall);
    m_elapsed = std::move(elapsed);
    m_serverMinusElapsed.reset();
    m_assumedOffset = 0;
    m_lastRoundTrip = 0;
    m_last = 0;
}

void WriteClock::setWall(Source wall) {
    const std::lock_guard lock(m_mutex);
    m_wall = std::move(wall);
}

void WriteClock::reset() {
    setSources(systemWall, systemElapsed);
}

QString WriteClock::utcText(qint64 microsecondsSinceEpoch) {
    const qint64 micros = ((microsecondsSinceEpoch % 1'000'000) + 1'000'000) % 1'000'000;
    const std::time_t seconds = std::time_t((microsecondsSinceEpoch - micros) / 1'000'000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[48];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + length, sizeof text - length, ".%06lldZ", static_cast<long long>(micros));
    return QString::fromLatin1(text);
}

} // namespace lw

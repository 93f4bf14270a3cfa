// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <chrono>
#include <compare>

namespace lw {

// A point in time with microsecond precision (QDateTime keeps only milliseconds),
// plus whether it is meant as a UTC or a local time. The zone kind changes how the
// time prints, not the instant.
class DateTime {
  public:
    using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;
    enum class Zone { Utc, Local };

    DateTime() = default; // the epoch, UTC
    explicit DateTime(TimePoint instant, Zone zone = Zone::Utc) : m_instant(instant), m_zone(zone) {}

    [[nodiscard]] static DateTime fromMicrosecondsSinceEpoch(qint64 microseconds, Zone zone = Zone::Utc);
    // UTC when the QDateTime is UTC, local otherwise.
    [[nodiscard]] static DateTime fromQDateTime(const QDateTime& time);
    [[nodiscard]] static DateTime currentUtc();

    [[nodiscard]] TimePoint instant() const { return m_instant; }
    [[nodiscard]] Zone zone() const { return m_zone; }
    [[nodiscard]] bool isUtc() const { return m_zone == Zone::Utc; }
    [[nodiscard]] qint64 microsecondsSinceEpoch() const { return m_instant.time_since_epoch().count(); }
    // Rounded toward minus infinity.
    [[nodiscard]] qint64 millisecondsSinceEpoch() const;

    [[nodiscard]] DateTime toUtc() const { return DateTime(m_instant, Zone::Utc); }
    [[nodiscard]] DateTime toLocal() const { return DateTime(m_instant, Zone::Local); }
    [[nodiscard]] bool isAtSameMomentAs(const DateTime& other) const { return m_instant == other.m_instant; }
    // Loses the microseconds.
    [[nodiscard]] QDateTime toQDateTime() const;

    // "2024-03-01 08:15:30.123456Z" for UTC, the local wall time without zone otherwise.
    [[nodiscard]] QString toString() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
    friend size_t qHash(const DateTime& time, size_t seed = 0) noexcept {
        return qHashMulti(seed, time.microsecondsSinceEpoch(), int(time.m_zone));
    }

  private:
    TimePoint m_instant{};
    Zone m_zone = Zone::Utc;
};

} // namespace lw

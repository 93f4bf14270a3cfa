// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <mutex>
#include <optional>

namespace lw {

// The time every write of this device is stamped with, so that the writes of all
// devices of an account fall into one order although their own clocks disagree (a
// laptop that also boots another system, a virtual machine whose clock drifts).
//
// Each answer of the backend that names its time teaches the clock the server's time;
// from then on a stamp is the server's time as this device works it out: the server's
// time at that answer plus the time elapsed since, measured by a clock that runs on
// through suspend and ignores changes of the wall clock. Before the first answer the
// wall clock stands in, corrected by the offset an earlier run learned. A stamp is
// never earlier than any stamp given before or seen in a downloaded row (each is at
// least one microsecond later), so two writes of one transaction, or a write after a
// download of another device's write, keep their order; only stamps that a wall clock
// running ahead gave before the server's answer are not waited for (the backend has
// bounded them to its own time). The backend bounds what it takes: a stamp later than
// its own time (plus a small tolerance) counts as its time.
//
// One clock serves the process: the state holders' updated_at and created_at, the
// import's rows and the upload triggers' deletion times all come from it. Safe to use
// from any thread.
class WriteClock {
  public:
    // Microseconds since the epoch (the wall clock), or since any fixed point (the
    // elapsed clock).
    using Source = std::function<qint64()>;

    [[nodiscard]] static WriteClock& instance();

    WriteClock();

    // The next stamp, in microseconds since the epoch.
    [[nodiscard]] qint64 stamp();
    // The same as UTC text with microseconds ("2024-05-01T10:00:00.123456Z"), as the
    // tables store times.
    [[nodiscard]] QString stampText();
    // A stamp another device made (a downloaded row's updated_at): later stamps of this
    // device come after it. One far ahead of this clock's time is not followed.
    void observe(qint64 stamp);
    // The server's time `serverTime` (microseconds since the epoch) as it answered a
    // request sent at `sentAt` and answered at `receivedAt` (both of elapsedNow()).
    void learnServerTime(qint64 serverTime, qint64 sentAt, qint64 receivedAt);
    // The elapsed clock's time, for learnServerTime().
    [[nodiscard]] qint64 elapsedNow() const;
    // server time minus wall time, once learned.
    [[nodiscard]] std::optional<qint64> serverOffset() const;
    // The offset learned in an earlier run (kept in the device's database): until the
    // server answers, stamps are the wall clock corrected by it, so that a device whose
    // clock is far off does not stamp a trash or an edit with its own wrong time after
    // a restart. A fresh answer replaces it.
    void assumeServerOffset(qint64 offset);

    // A clock of its own for a test: `wall` for the device's clock, `elapsed` for the
    // clock that measures time between answers. Forgets what was learned.
    void setSources(Source wall, Source elapsed);
    // Only the device's clock changes (its user set it); what was learned stays.
    void setWall(Source wall);
    // Back to the system's clocks, nothing learned.
    void reset();

    // A stamp of another device is followed only up to this far ahead of this clock.
    static constexpr qint64 observeLeadMicros = 5'000'000;

    [[nodiscard]] static QString utcText(qint64 microsecondsSinceEpoch);

  private:
    [[nodiscard]] qint64 correctedNowLocked() const;

    mutable std::mutex m_mutex;
    Source m_wall;
    Source m_elapsed;
    // The server's time minus the elapsed clock's, once learned.
    std::optional<qint64> m_serverMinusElapsed;
    // server time minus wall time, from an earlier run; used only before an answer.
    qint64 m_assumedOffset = 0;
    qint64 m_lastRoundTrip = 0;
    qint64 m_last = 0;
};

} // namespace lw

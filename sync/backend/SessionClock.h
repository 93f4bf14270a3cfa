// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace lw {

// The clocks a session's lifetime is judged by. The device's own clock may be far off
// (a laptop that also boots another system, a virtual machine whose clock drifts), so
// a token's expiry, which the server gives in its own time, is never compared with it
// directly: a session received here expires when the lifetime the server gave it
// (expires_in) has passed on the elapsed clock, which runs on through suspend and
// ignores changes of the wall clock; a session restored at start expires by the
// server's time as the server's answers tell it (their Date header), the device's
// clock standing in only until the first answer.
class SessionClock {
  public:
    // Milliseconds: since the epoch for the wall clock, since any fixed point for the
    // elapsed one.
    using Source = std::function<qint64()>;

    // More than this between the device's clock and the server's is "far off": the
    // user is asked to check the device's date and time.
    static constexpr qint64 farOffSeconds = 5 * 60;

    // The system's clocks.
    SessionClock();
    // Clocks of a test's own (each simulated device its own); the first alone keeps the
    // system's elapsed clock.
    explicit SessionClock(Source wallMs);
    SessionClock(Source wallMs, Source elapsedMs);

    [[nodiscard]] qint64 wallMs() const { return m_wall(); }
    [[nodiscard]] qint64 elapsedMs() const { return m_elapsed(); }

    // The Date header of an answer that arrived at wall time `receivedWallMs`; an
    // unreadable or missing one teaches nothing. False when nothing was learned.
    bool learnFromDateHeader(const QByteArray& date, qint64 receivedWallMs);
    // The server's time minus the device's, once an answer told it.
    [[nodiscard]] std::optional<qint64> serverOffsetMs() const { return m_serverOffsetMs; }
    // The server's time as far as it is known (else the device's).
    [[nodiscard]] qint64 serverNowSeconds() const;
    // The device's clock is far off the server's (as last learned).
    [[nodiscard]] bool isFarOff() const;

  private:
    Source m_wall;
    Source m_elapsed;
    std::optional<qint64> m_serverOffsetMs;
};

} // namespace lw

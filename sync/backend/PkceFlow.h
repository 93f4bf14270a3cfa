// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace lw {

// The one OAuth sign-in with PKCE this process may be waiting for: its code verifier,
// kept in memory only, for at most ten minutes and until one exchange succeeds. A
// callback link that arrives without a verifier waiting here did not come from a sign-in
// this process started and is refused. A failed exchange (a forged or stale code) leaves
// the sign-in waiting, so the genuine link can still follow. Each sign-in also has its
// own random state value, which the callback link must carry back: a link made for
// another sign-in (someone else's, completed with a challenge they learned) carries
// another one and is refused.
class PkceFlow {
  public:
    static constexpr qint64 kLifetimeMs = 10 * 60 * 1000;
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    explicit PkceFlow(Clock clock = {});

    // A fresh verifier (base64url of 56 random bytes) replacing any earlier one; returns
    // its S256 challenge (base64url of its SHA-256, no padding).
    QString begin();
    // The state value of the sign-in begun last (base64url of 32 random bytes).
    [[nodiscard]] const QString& state() const { return m_state; }
    // True when a sign-in is waiting and `state` is its state value.
    [[nodiscard]] bool isStateOfPending(const QString& state) const;
    // A verifier is waiting and younger than kLifetimeMs.
    [[nodiscard]] bool isPending() const;
    // The waiting verifier; none when nothing waits or it has expired (an expired one is
    // forgotten).
    std::optional<QString> waiting();
    // Ends the sign-in after its exchange succeeded; a newer sign-in that began
    // meanwhile (another verifier) goes on waiting.
    void finish(const QString& verifier);
    void cancel();

    [[nodiscard]] static QString challengeOf(const QString& verifier);

  private:
    Clock m_clock;
    QString m_verifier;
    QString m_state;
    qint64 m_startedAt = 0;
};

} // namespace lw

// SPDX-License-Identifier: MIT
#include "sync/backend/PkceFlow.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>

namespace lw {

namespace {

// Keeps the secrets of one PKCE sign-in in memory: begin() makes verifier and state and returns
// the challenge, waiting() gives out the verifier for an exchange, and finish() or cancel() clears
// everything. An empty verifier is the mark that nothing waits.
QString base64Url(const QByteArray& data) {
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray randomBytes(qsizetype count) {
    QByteArray random(count, Qt::Uninitialized);
    // The generator fills whole 32-bit words, so count must be a multiple of four: 56 bytes are 14
    // words, 32 bytes are 8.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                         reinterpret_cast<quint32*>(random.data() + random.size()));
    return random;
}

qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

PkceFlow::PkceFlow(Clock clock) : m_clock(clock ? std::move(clock) : Clock(monotonicMs)) {}

QString PkceFlow::begin() {
    m_verifier = base64Url(randomBytes(56));
    m_state = base64Url(randomBytes(32));
    m_startedAt = m_clock();
    return challengeOf(m_verifier);
}

bool PkceFlow::isStateOfPending(const QString& state) const {
    // Equal lengths keep the loop's index inside both strings.
    if (!isPending() || state.size() != m_state.size())
        return false;
    // Compared in constant time: how long a wrong value took tells nothing about the right one.
    ushort difference = 0;
    for (qsizetype i = 0; i < state.size(); ++i)
        difference |= state.at(i).unicode() ^ m_state.at(i).unicode();
    return difference == 0;
}

bool PkceFlow::isPending() const {
    // The limit is exclusive: at exactly 600000 ms the sign-in has expired.
    return !m_verifier.isEmpty() && m_clock() - m_startedAt < kLifetimeMs;
}

std::optional<QString> PkceFlow::waiting() {
    if (!isPending()) {
        cancel();
        return std::nullopt;
    }
    return m_verifier;
}

void PkceFlow::finish(const QString& verifier) {
    if (verifier == m_verifier)
        cancel();
}

void PkceFlow::cancel() {
    m_verifier.clear();
    m_state.clear();
    m_startedAt = 0;
}

QString PkceFlow::challengeOf(const QString& verifier) {
    // The hash covers the verifier's base64url text, not the random bytes behind it.
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

} // namespace lw

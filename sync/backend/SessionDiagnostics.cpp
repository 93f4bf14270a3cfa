// SPDX-License-Identifier: MIT
#include "sync/backend/SessionDiagnostics.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace lw {

// Prepares session details for diagnostic output: it masks text and host names, takes hosts out of
// addresses, reads the claims of a token and formats its expiry. The functions share no state and
// report bad input by a placeholder text or an empty optional. The host readers return the
// optional that maskHost() takes, so an address without a host ends as a placeholder.
QString maskText(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return QStringLiteral("<empty>");
    if (text->size() <= 6)
        return text->left(1) + QStringLiteral("***");
    return text->left(3) + QStringLiteral("***") + text->right(2);
}

QString maskHost(const std::optional<QString>& host) {
    if (!host)
        return QStringLiteral("<not-configured>");
    QStringList labels = host->split(QLatin1Char('.'));
    // Splitting an empty host still gives one empty label, so the host itself has to be tested
    // too.
    if (labels.isEmpty() || host->isEmpty())
        return QStringLiteral("<invalid-host>");
    // A host with a leading dot keeps its empty first label; maskText() would turn it into
    // "<empty>".
    if (!labels.first().isEmpty())
        labels.first() = maskText(labels.first());
    return labels.join(QLatin1Char('.'));
}

std::optional<QString> configuredHost(const QString& projectUrl) {
    // Text without a scheme, such as "example.com", parses as a relative path with no host and so
    // gives none.
    const QUrl url(projectUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

std::optional<QVariantMap> decodeJwtClaims(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    // The signature is neither required nor checked: "a.b" is read like a full token.
    if (parts.size() < 2)
        return std::nullopt;
    QByteArray middle = parts[1].toLatin1();
    // JWT parts come without padding; a part of 10 characters gets two '=' to reach 12.
    while (middle.size() % 4 != 0)
        middle.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(middle, QByteArray::Base64UrlEncoding |
                                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object().toVariantMap();
}

QString expiryIso(const QVariant& exp) {
    bool number = false;
    // A string is refused even when it holds digits: `number` stays false for it.
    const double seconds = exp.typeId() == QMetaType::QString ? 0 : exp.toDouble(&number);
    // A bool converts to 0 or 1 without an error, so its type has to be excluded by name.
    if (!number || !exp.isValid() || exp.isNull() || exp.typeId() == QMetaType::Bool)
        return QStringLiteral("<unknown>");
    // QDateTime covers roughly ±292 million years; stay well within.
    if (!std::isfinite(seconds) || std::abs(seconds) > 8.64e15 / 1000)
        return QStringLiteral("<invalid-exp>");
    // The cast drops a fraction, so 1.9 gives 1970-01-01T00:00:01.000Z. The range check above must
    // come first, as casting a double too large for qint64 is undefined.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
    if (!time.isValid())
        return QStringLiteral("<invalid-exp>");
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

std::optional<QString> issuerHost(const std::optional<QString>& iss) {
    if (!iss || iss->isEmpty())
        return std::nullopt;
    const QUrl url(*iss, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

} // namespace lw

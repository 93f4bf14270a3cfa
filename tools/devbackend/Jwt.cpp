// SPDX-License-Identifier: MIT
#include "tools/devbackend/Jwt.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QList>
#include <QMessageAuthenticationCode>

namespace lw::devbackend {

// Issues and checks HS256 JSON web tokens made of three unpadded base64url parts. sign computes an
// HMAC over the encoded header and payload; verify recomputes it from the received text and reads
// the claims only once it matches. Both use m_secret, and the current time is passed in by the
// caller.
QByteArray base64Url(const QByteArray& data) {
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

namespace {

// Collects the differences of all bytes instead of stopping at the first, so the run time does not
// tell how much of a signature matched.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QByteArray Jwt::sign(const QJsonObject& claims) const {
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray input = header + '.' + payload;
    return input + '.' +
           base64Url(QMessageAuthenticationCode::hash(input, m_secret, QCryptographicHash::Sha256));
}

Jwt::Verified Jwt::verify(const QByteArray& token, qint64 now) const {
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return {};
    // Decoding is strict: a bad character gives an empty array, which then fails as JSON and ends
    // as Malformed.
    const auto decode = [](const QByteArray& part) {
        auto result = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding |
                                                               QByteArray::AbortOnBase64DecodingErrors);
        return result ? *result : QByteArray();
    };
    // The algorithm is pinned, so a token cannot choose another one for its own check.
    const QJsonDocument header = QJsonDocument::fromJson(decode(parts[0]));
    if (!header.isObject() ||
        header.object().value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return {};
    const QByteArray expected = base64Url(
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_secret, QCryptographicHash::Sha256));
    if (!equalInConstantTime(expected, parts[2]))
        return {std::nullopt, Failure::BadSignature};
    const QJsonDocument payload = QJsonDocument::fromJson(decode(parts[1]));
    if (!payload.isObject())
        return {};
    const QJsonObject claims = payload.object();
    // A missing or non-numeric exp counts as expired. With exp 1000 the token passes at 999 and
    // fails at 1000.
    if (!claims.value(QStringLiteral("exp")).isDouble() ||
        static_cast<qint64>(claims.value(QStringLiteral("exp")).toDouble()) <= now)
        return {std::nullopt, Failure::Expired};
    // failure means nothing once claims is set, so callers test claims first.
    return {claims, Failure::Malformed};
}

} // namespace lw::devbackend

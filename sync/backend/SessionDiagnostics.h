// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lw {

// Helpers of the masked start-up diagnostics; none of them fails.

// "<empty>" for none or empty; up to 6 characters: the first and "***"; longer: the
// first 3, "***" and the last 2 (abcdefg gives abc***fg).
[[nodiscard]] QString maskText(const std::optional<QString>& text);
// The host with its first label masked; "<not-configured>" without a host.
[[nodiscard]] QString maskHost(const std::optional<QString>& host);
// The host of the project address; none when it does not parse or has no host.
[[nodiscard]] std::optional<QString> configuredHost(const QString& projectUrl);
// The claims of a JWT's middle part; none unless it decodes to a JSON object.
[[nodiscard]] std::optional<QVariantMap> decodeJwtClaims(const QString& token);
// UTC ISO-8601 text with milliseconds of an "exp" claim; "<unknown>" for a non-number,
// "<invalid-exp>" out of range.
[[nodiscard]] QString expiryIso(const QVariant& exp);
// The host of an "iss" claim; none when empty or without a host.
[[nodiscard]] std::optional<QString> issuerHost(const std::optional<QString>& iss);

} // namespace lw

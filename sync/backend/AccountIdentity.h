// SPDX-License-Identifier: MIT
#pragma once

#include "sync/backend/Session.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

class BackendAccess;

// What the interface shows about the signed-in account, from the backend user: the
// label, the provider, whether the address is Apple's hidden relay, and the avatar.
// Texts are trimmed; a text blank after trimming counts as absent.

// Domain of Apple's private e-mail relay.
inline constexpr const char* applePrivateRelayDomain = "privaterelay.appleid.com";

[[nodiscard]] std::optional<QString> firstMetadataText(const std::optional<QJsonObject>& metadata,
                                                       const QStringList& keys);
[[nodiscard]] std::optional<QString> nameFromMetadata(const std::optional<QJsonObject>& metadata);
[[nodiscard]] std::optional<QString> displayNameFromMetadata(const std::optional<BackendUser>& user);
[[nodiscard]] std::optional<QString> authProviderOf(const std::optional<BackendUser>& user);
[[nodiscard]] bool hasAppleProvider(const BackendUser& user);
[[nodiscard]] bool isApplePrivateRelayUser(const std::optional<BackendUser>& user,
                                           const std::optional<QString>& provider = std::nullopt);
[[nodiscard]] std::optional<QString> accountLabel(const std::optional<BackendUser>& user,
                                                  const QString& fallback);
// "Local user" when nobody is signed in; else the name, else by provider.
[[nodiscard]] QString accountProviderLabel(bool signedIn, const std::optional<BackendUser>& user);
[[nodiscard]] std::optional<QString> accountAvatarUrl(bool signedIn, const std::optional<BackendUser>& user);
[[nodiscard]] bool isWebImageUrl(const QString& text);
// The e-mail of the signed-in user of `backend`, as stored.
[[nodiscard]] std::optional<QString> currentUserEmail(const BackendAccess& backend);

} // namespace lw

// SPDX-License-Identifier: MIT
#include "sync/backend/AccountIdentity.h"

#include "sync/backend/BackendAccess.h"

#include <QJsonArray>
#include <QUrl>

namespace lw {

namespace {

// Derives the name, provider, label and avatar of an account from the backend user's metadata, app
// metadata and identities. The lookups try the user-wide data first and then the identities in
// their order, and the first usable value wins. Texts are read through nonBlank, for which a
// missing key, a wrong type and a blank text are all the same absence, so callers can chain
// fallbacks without checking types. No state is kept between calls.
std::optional<QString> nonBlank(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Turns a missing or wrongly typed identity_data into none, which the metadata functions accept
// and answer with none.
std::optional<QJsonObject> objectOrNone(const QJsonValue& value) {
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

// Trims and lowers the text as authProviderOf does, so " Apple " counts in both.
bool isApple(const QJsonValue& value) {
    return value.isString() && value.toString().trimmed().toLower() == QLatin1String("apple");
}

const QStringList avatarKeys{QStringLiteral("avatar_url"), QStringLiteral("picture"),
                             QStringLiteral("avatar"), QStringLiteral("profile_image")};

} // namespace

std::optional<QString> firstMetadataText(const std::optional<QJsonObject>& metadata,
                                         const QStringList& keys) {
    if (!metadata)
        return std::nullopt;
    for (const QString& key : keys) {
        // A key that is present but blank or not a string does not end the search; the next key is
        // tried.
        if (auto text = nonBlank(metadata->value(key)))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> nameFromMetadata(const std::optional<QJsonObject>& metadata) {
    if (!metadata)
        return std::nullopt;
    // A complete name is preferred; the parts are joined only when none of these keys has a text.
    if (auto name = firstMetadataText(
            metadata, {QStringLiteral("full_name"), QStringLiteral("name"), QStringLiteral("user_name")}))
        return name;
    const auto given =
        firstMetadataText(metadata, {QStringLiteral("given_name"), QStringLiteral("first_name")});
    const auto family =
        firstMetadataText(metadata, {QStringLiteral("family_name"), QStringLiteral("last_name")});
    if (given && family)
        return *given + QLatin1Char(' ') + *family;
    // One part alone serves as the name; with neither, family is none and so is the result.
    return given ? given : family;
}

std::optional<QString> displayNameFromMetadata(const std::optional<BackendUser>& user) {
    if (!user)
        return std::nullopt;
    if (auto name = nameFromMetadata(user->userMetadata()))
        return name;
    // An entry that is not an object becomes an empty one through toObject(), yields no name and
    // is passed over.
    for (const QJsonValue& identity : user->identities()) {
        if (auto name =
                nameFromMetadata(objectOrNone(identity.toObject().value(QStringLiteral("identity_data")))))
            return name;
    }
    return std::nullopt;
}

std::optional<QString> authProviderOf(const std::optional<BackendUser>& user) {
    if (!user)
        return std::nullopt;
    const QJsonObject app = user->appMetadata();
    // The single provider goes before the list, and the list before the identities. With no
    // provider and the list ["", "Google"], the result is "google".
    if (auto provider = nonBlank(app.value(QStringLiteral("provider"))))
        return provider->toLower();
    const QJsonValue providers = app.value(QStringLiteral("providers"));
    if (providers.isArray()) {
        for (const QJsonValue& entry : providers.toArray()) {
            if (auto provider = nonBlank(entry))
                return provider->toLower();
        }
    }
    for (const QJsonValue& identity : user->identities()) {
        if (auto provider = nonBlank(identity.toObject().value(QStringLiteral("provider"))))
            return provider->toLower();
    }
    return std::nullopt;
}

// Searches all three places instead of stopping at the first provider found. For the provider
// "email" with the list ["email", "apple"], authProviderOf answers "email" while this answers
// true.
bool hasAppleProvider(const BackendUser& user) {
    const QJsonObject app = user.appMetadata();
    if (isApple(app.value(QStringLiteral("provider"))))
        return true;
    const QJsonValue providers = app.value(QStringLiteral("providers"));
    if (providers.isArray()) {
        for (const QJsonValue& entry : providers.toArray()) {
            if (isApple(entry))
                return true;
        }
    }
    for (const QJsonValue& identity : user.identities()) {
        if (isApple(identity.toObject().value(QStringLiteral("provider"))))
            return true;
    }
    return false;
}

bool isApplePrivateRelayUser(const std::optional<BackendUser>& user, const std::optional<QString>& provider) {
    if (!user)
        return false;
    const std::optional<QString> email = user->email();
    // The '@' belongs to the suffix, so the domain has to match whole; a subdomain of it does not
    // pass.
    if (!email ||
        !email->trimmed().toLower().endsWith(QLatin1Char('@') + QLatin1String(applePrivateRelayDomain)))
        return false;
    // A provider handed in is compared as it is, so it should be in lower case. If it is another
    // one, hasAppleProvider still decides.
    const std::optional<QString> chosen = provider ? provider : authProviderOf(user);
    if (chosen && *chosen == QLatin1String("apple"))
        return true;
    return hasAppleProvider(*user);
}

std::optional<QString> accountLabel(const std::optional<BackendUser>& user, const QString& fallback) {
    if (!user)
        return std::nullopt;
    // A relay address is not shown as the label: the name takes its place, or the fallback when
    // there is none.
    if (isApplePrivateRelayUser(user, authProviderOf(user)))
        return displayNameFromMetadata(user).value_or(fallback);
    if (const auto email = user->email(); email && !email->trimmed().isEmpty())
        return email->trimmed();
    // The fallback serves relay users only, so a user with neither an address nor a name gets none
    // here.
    return displayNameFromMetadata(user);
}

QString accountProviderLabel(bool signedIn, const std::optional<BackendUser>& user) {
    if (!signedIn)
        return QStringLiteral("Local user");
    if (auto name = displayNameFromMetadata(user))
        return *name;
    const std::optional<QString> provider = authProviderOf(user);
    if (provider == QStringLiteral("apple"))
        return QStringLiteral("Apple account");
    if (provider == QStringLiteral("google"))
        return QStringLiteral("Google account");
    // Also the answer for an unknown provider, for no provider, and for signedIn without a user.
    return QStringLiteral("Email sign-in");
}

std::optional<QString> accountAvatarUrl(bool signedIn, const std::optional<BackendUser>& user) {
    if (!signedIn || !user)
        return std::nullopt;
    // The web test applies to the first non-blank text of the avatar keys; if it fails, the search
    // moves on to the identities.
    if (auto url = firstMetadataText(user->userMetadata(), avatarKeys); url && isWebImageUrl(*url))
        return url;
    for (const QJsonValue& identity : user->identities()) {
        const auto url = firstMetadataText(
            objectOrNone(identity.toObject().value(QStringLiteral("identity_data"))), avatarKeys);
        if (url && isWebImageUrl(*url))
            return url;
    }
    return std::nullopt;
}

bool isWebImageUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // A relative path has no scheme and a data: image has no host, so both are refused before the
    // scheme is compared.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<QString> currentUserEmail(const BackendAccess& backend) {
    const std::optional<BackendUser> user = backend.currentUser();
    return user ? user->email() : std::nullopt;
}

} // namespace lw

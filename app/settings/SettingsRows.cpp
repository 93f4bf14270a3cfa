// SPDX-License-Identifier: MIT
#include "app/settings/SettingsRows.h"

#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/SettingsTexts.h"

namespace lw {

// Turns settings and sync state into the labels, colours and icon names the settings page shows.
// No function here keeps state. The sync row's text and icon are worked out separately from the
// same status and spin flag, so a change to the order of checks in one needs a look at the other.
ThemeMode nextThemeMode(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::Light:
        return ThemeMode::System;
    case ThemeMode::System:
        return ThemeMode::Dark;
    case ThemeMode::Dark:
        break;
    }
    // Dark wraps round to Light. A value outside the enum ends here too, so a mode is returned on
    // every path.
    return ThemeMode::Light;
}

QString themeModeLabel(const ThemeModeTexts& texts, ThemeMode mode) {
    switch (mode) {
    case ThemeMode::Light:
        return texts.light();
    case ThemeMode::Dark:
        return texts.dark();
    case ThemeMode::System:
        break;
    }
    return texts.system();
}

QString accentColorLabel(const ThemeColorTexts& texts, std::optional<quint32> primaryColor) {
    if (!primaryColor)
        return texts.dynamic();
    return *primaryColor == kDefaultAccentColor ? texts.defaultColor() : texts.custom();
}

quint32 accentColorInEffect(std::optional<quint32> primaryColor, std::optional<quint32> systemAccent) {
    return primaryColor.value_or(systemAccent.value_or(kDefaultAccentColor));
}

bool isSyncBusy(const SyncStatusView& status, bool spinning) {
    return spinning || status.connecting || status.downloading || status.uploading;
}

QString syncStatusText(const SyncStatusTexts& texts, const SyncStatusView& status, bool spinning) {
    // The order decides which state wins: a missing backend hides a signed-out account, and an
    // error hides a transfer that is still running.
    if (!status.configured)
        return texts.notConfigured();
    if (!status.signedIn)
        return texts.disabled();
    if (status.hasError())
        return texts.error();
    if (isSyncBusy(status, spinning))
        return texts.syncing();
    return texts.ready();
}

SyncIcon syncStatusIcon(const SyncStatusView& status, bool spinning) {
    if (!status.configured || !status.signedIn || status.hasError())
        return SyncIcon::Off;
    if (status.uploading)
        return SyncIcon::Upload;
    // Here the account is usable and nothing uploads. The spin outranks connecting: connecting
    // with the spin gives Download, connecting without it gives Connecting.
    if (!status.downloading && !spinning)
        return status.connecting ? SyncIcon::Connecting : SyncIcon::Done;
    return SyncIcon::Download;
}

QString syncIconName(SyncIcon icon) {
    switch (icon) {
    case SyncIcon::Off:
        return QStringLiteral("off");
    case SyncIcon::Upload:
        return QStringLiteral("upload");
    case SyncIcon::Connecting:
        return QStringLiteral("connecting");
    case SyncIcon::Done:
        return QStringLiteral("done");
    case SyncIcon::Download:
        break;
    }
    return QStringLiteral("download");
}

std::optional<QUrl> accountAvatarUrl(const QString& address) {
    // Strict parsing rejects a malformed address, where QUrl's default mode would try to repair
    // it. Blanks at the ends are trimmed first so that they alone do not fail it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString maskedEmail(const QString& email) {
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // Covers -1 (no @) and 0 (nothing before it): there is no first letter to keep, so the whole
    // text is hidden.
    if (at <= 0)
        return email.isEmpty() ? QString() : QStringLiteral("***");
    return email.left(1) + QStringLiteral("***") + email.mid(at);
}

} // namespace lw

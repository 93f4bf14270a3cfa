// SPDX-License-Identifier: MIT
#pragma once

#include "app/settings/SettingsPageServices.h"
#include "controls/theme/ColorSchemeBuilder.h"
#include "controls/theme/ThemeMode.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace lw {

class SyncStatusTexts;
class ThemeColorTexts;
class ThemeModeTexts;

// kDefaultAccentColor (ColorSchemeBuilder.h) is the colour the first run stores and the
// "Dynamic color" toggle sets.

// The next mode when the theme row is tapped: light → system → dark → light.
[[nodiscard]] ThemeMode nextThemeMode(ThemeMode mode);
[[nodiscard]] QString themeModeLabel(const ThemeModeTexts& texts, ThemeMode mode);

// "Dynamic" for none, "Default" for exactly 0xFF0097A7, "Custom" otherwise.
[[nodiscard]] QString accentColorLabel(const ThemeColorTexts& texts, std::optional<quint32> primaryColor);
// The chosen colour, else the system accent colour, else the default.
[[nodiscard]] quint32 accentColorInEffect(std::optional<quint32> primaryColor,
                                          std::optional<quint32> systemAccent);

enum class SyncIcon { Off, Upload, Connecting, Done, Download };

// The sync row: `spinning` is the 2 s spin that "Sync now" starts.
[[nodiscard]] bool isSyncBusy(const SyncStatusView& status, bool spinning);
[[nodiscard]] QString syncStatusText(const SyncStatusTexts& texts, const SyncStatusView& status,
                                     bool spinning);
[[nodiscard]] SyncIcon syncStatusIcon(const SyncStatusView& status, bool spinning);
[[nodiscard]] QString syncIconName(SyncIcon icon);

// The avatar address of an account: only an absolute https address is shown.
[[nodiscard]] std::optional<QUrl> accountAvatarUrl(const QString& address);
// An e-mail address for logs: first letter, stars, the domain ("j***@example.com").
[[nodiscard]] QString maskedEmail(const QString& email);

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/locale/AppLocale.h"

#include <QString>

#include <functional>
#include <optional>

namespace lw {

// The device's preferred locale as the platform reports it, canonicalised: deprecated
// language and region subtags replaced by their preferred values. An empty language
// means "und" (no usable locale).
struct DeviceLocale {
    QString language;
    std::optional<QString> script;
    std::optional<QString> region;

    // Reads one POSIX or BCP 47 locale name: "de_DE.UTF-8@euro", "zh-Hant-TW", "C".
    // The codeset and modifier are dropped; "C", "POSIX" and unreadable names give und.
    [[nodiscard]] static DeviceLocale fromName(QStringView name);

    // Reads the environment the way gettext picks the message language: the first set
    // of LC_ALL, LC_MESSAGES and LANG; unless that is the C locale, the first entry of
    // LANGUAGE takes precedence. The raw variables are read on purpose: QLocale fills
    // in a script and a region of its own, which would change the match.
    using EnvironmentLookup = std::function<QString(const char* name)>;
    [[nodiscard]] static DeviceLocale fromEnvironment(const EnvironmentLookup& lookup);
    [[nodiscard]] static DeviceLocale fromEnvironment();

    // The best of the 22 locales for this device locale; en for und.
    [[nodiscard]] AppLocale resolve() const;
};

// Canonical replacements from the language subtag registry.
[[nodiscard]] QString preferredLanguageSubtag(const QString& language);
[[nodiscard]] QString preferredRegionSubtag(const QString& region);

} // namespace lw

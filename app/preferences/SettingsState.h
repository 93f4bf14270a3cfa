// SPDX-License-Identifier: MIT
#pragma once

#include "controls/theme/ThemeMode.h"
#include "i18n/locale/AppLocale.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace lw {

// The user's settings as one immutable record; every field mirrors one preference key.
struct SettingsState {
    ThemeMode themeMode = ThemeMode::System;
    std::optional<quint32> primaryColor;
    std::optional<AppLocale> locale;
    bool autostart = false;
    bool keepOnTop = false;
    bool windowOnRight = true;
    bool edgeTrigger = false;
    bool slideAnimation = true;
    QString showHideHotkey;
    bool newOnTop = true;
    bool expandDef = true;
    bool rememberInputs = true;
    bool hideTopBarOnScroll = false;
    bool hideBottomBarOnScroll = true;
    QStringList aiEngines;

    bool operator==(const SettingsState&) const = default;

    // A hidden friend: a free qHash in namespace lw would hide Qt's overloads from every
    // file that includes this header before using them.
    friend size_t qHash(const SettingsState& state, size_t seed = 0) { return state.hashValue(seed); }
    [[nodiscard]] size_t hashValue(size_t seed) const;

    // SettingsState(themeMode: ThemeMode.system, ..., aiEngines: [ChatGPT, Perplexity])
    [[nodiscard]] QString toString() const;

    // Keys are the field names; reading back needs all fifteen (FormatError otherwise).
    [[nodiscard]] QVariantMap toMap() const;
    [[nodiscard]] static SettingsState fromMap(const QVariantMap& map);
};

// Changes for settingsCopyWith. For the two optional fields the outer optional means
// "given"; a given nullopt clears the field.
struct SettingsChanges {
    std::optional<ThemeMode> themeMode;
    std::optional<std::optional<quint32>> primaryColor;
    std::optional<std::optional<AppLocale>> locale;
    std::optional<bool> autostart;
    std::optional<bool> keepOnTop;
    std::optional<bool> windowOnRight;
    std::optional<bool> edgeTrigger;
    std::optional<bool> slideAnimation;
    std::optional<QString> showHideHotkey;
    std::optional<bool> newOnTop;
    std::optional<bool> expandDef;
    std::optional<bool> rememberInputs;
    std::optional<bool> hideTopBarOnScroll;
    std::optional<bool> hideBottomBarOnScroll;
    std::optional<QStringList> aiEngines;
};

[[nodiscard]] SettingsState settingsCopyWith(const SettingsState& source, const SettingsChanges& changes);

} // namespace lw

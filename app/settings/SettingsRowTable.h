// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/SettingsState.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace lw {

class SettingsGroupTexts;
class SettingsNotifier;
class SettingsPageController;
class SettingsTexts;

// When a row shows: always, on the desktop, while the view offers the JSON export and
// import, while there is a backend to sign in to.
enum class SettingsRowShown { Always, Desktop, DataTransfer, SyncConfigured };

// One row of the settings page as the page's one table describes it: the sections are built
// from it, and a tap on the row and a move of its switch go by it.
struct SettingsRowDescription {
    // The section the row is in (the sections' order is that of SettingsPageController's
    // section table, the rows' that of the row table).
    QString section;
    QString key;
    // How the view draws it: "plain", "switch", "account", "sync", "theme", "accent",
    // "side", "hotkey".
    QString kind;
    SettingsRowShown shown = SettingsRowShown::Always;
    // Its icon, a glyph of the shipped icon font (Material Icons).
    int glyph = 0;
    // The title and subtitle from the settings texts; rows whose texts depend on more (the
    // account, the language in use) set theirs in `fill`.
    QString (SettingsTexts::*title)() const = nullptr;
    QString (SettingsTexts::*subtitle)() const = nullptr;
    // What else the row shows, read from the page's current state.
    void (*fill)(const SettingsPageController& page, const SettingsRowDescription& row,
                 QVariantMap& shown) = nullptr;
    // A tap on the row.
    void (*activate)(SettingsPageController& page, const SettingsRowDescription& row) = nullptr;
    // Its switch moved to `value` (switch rows and the window side).
    void (*moved)(SettingsPageController& page, const SettingsRowDescription& row, bool value) = nullptr;
    // Switch rows: the setting the switch shows, and the store of a new value; none for the
    // one whose store the page runs itself (start automatically, which also tells the desktop).
    bool SettingsState::*value = nullptr;
    QCoro::Task<void> (SettingsNotifier::*store)(bool) = nullptr;
};

// The keys of the rows whose stores the page also runs from elsewhere (the theme's menu,
// the window side's switch): the table and those stores name them alike.
inline const QString kThemeRowKey = QStringLiteral("theme");
inline const QString kPositionRowKey = QStringLiteral("position");

// A section of the page: its key and title.
struct SettingsSectionDescription {
    QString key;
    QString (SettingsGroupTexts::*title)() const;
};

[[nodiscard]] const QList<SettingsSectionDescription>& settingsSections();

} // namespace lw

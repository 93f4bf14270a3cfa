// SPDX-License-Identifier: MIT
#pragma once

#include "app/settings/SettingsState.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace lw {

class SettingsNotifier;
class SettingsTexts;

// The switch rows of the settings page, the one table their key, label, value and store are
// read from: the page's sections, a tap on the row and a move of its switch all go by it.
struct SettingsSwitchRow {
    QString key;
    QString (SettingsTexts::*title)() const;
    bool SettingsState::*value;
    // The store of a new value; none for the one whose store the page runs itself (start
    // automatically, which also tells the desktop).
    QCoro::Task<void> (SettingsNotifier::*store)(bool) = nullptr;
};

[[nodiscard]] const QList<SettingsSwitchRow>& settingsSwitchRows();
// The row of `key`; null for a key that is no switch row.
[[nodiscard]] const SettingsSwitchRow* settingsSwitchRow(const QString& key);

} // namespace lw

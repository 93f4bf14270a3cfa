// SPDX-License-Identifier: MIT
#include "app/settings/SettingsSwitchRows.h"

#include "app/settings/SettingsNotifier.h"
#include "i18n/sections/SettingsTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Holds the table of the page's switch rows and finds a row by its key. Each row ties a key to a
// title, a settings field and a store through member pointers, so the caller supplies the texts,
// state and notifier objects to apply them to. The autostart row has a null store, which callers
// must check before calling through it.
const QList<SettingsSwitchRow>& settingsSwitchRows() {
    // Built once on the first call and constant from then on, so references and row pointers
    // handed out stay valid until the program's static objects are destroyed.
    static const QList<SettingsSwitchRow> rows{
        {u"rememberInputs"_s, &SettingsTexts::rememberInputs, &SettingsState::rememberInputs,
         &SettingsNotifier::setRememberInputs},
        {u"newOnTop"_s, &SettingsTexts::newItemsAtTop, &SettingsState::newOnTop,
         &SettingsNotifier::setNewOnTop},
        {u"expandDef"_s, &SettingsTexts::expandByDefault, &SettingsState::expandDef,
         &SettingsNotifier::setExpandDef},
        {u"slideAnimation"_s, &SettingsTexts::animateSliding, &SettingsState::slideAnimation,
         &SettingsNotifier::setSlideAnimation},
        {u"edgeTrigger"_s, &SettingsTexts::showAtScreenEdge, &SettingsState::edgeTrigger,
         &SettingsNotifier::setEdgeTrigger},
        {u"hideTopBarOnScroll"_s, &SettingsTexts::hideTopBar, &SettingsState::hideTopBarOnScroll,
         &SettingsNotifier::setHideTopBarOnScroll},
        {u"hideBottomBarOnScroll"_s, &SettingsTexts::hideBottomBar, &SettingsState::hideBottomBarOnScroll,
         &SettingsNotifier::setHideBottomBarOnScroll},
        {u"autostart"_s, &SettingsTexts::startAutomatically, &SettingsState::autostart, nullptr},
    };
    return rows;
}

const SettingsSwitchRow* settingsSwitchRow(const QString& key) {
    for (const SettingsSwitchRow& row : settingsSwitchRows()) {
        // The match is exact and case-sensitive.
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

} // namespace lw

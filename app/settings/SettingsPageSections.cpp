// SPDX-License-Identifier: MIT
// The settings page's sections and rows, and the texts of its dialogs, built from the current
// settings, sync state and texts.
#include "app/settings/SettingsPageController.h"

#include "app/preferences/SettingsNotifier.h"
#include "app/settings/SettingsPageServices.h"
#include "app/settings/SettingsRowTable.h"
#include "app/settings/SettingsRows.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/CommonTexts.h"
#include "i18n/sections/SettingsTexts.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Turns settings, account state and translations into plain maps for the view. sections() goes
// through the section list and the row table, drops rows that rowShown() rejects, fills in
// defaults and then lets the row's fill callback replace or add entries. fillAccountRow(),
// fillSyncRow() and languageLabel() are reached through such callbacks. Nothing is cached, so a
// change shows once the maps are built again. texts() and sections() return an empty result
// without a context; the helpers use the context unchecked and rely on being reached after that
// test.
QVariantMap SettingsPageController::texts() const {
    if (!m_context)
        return {};
    const SettingsTexts& settings = tr().settings();
    const AccountTexts& account = tr().account();
    // The view finds these texts by key at run time, so the compiler does not notice a key renamed
    // on one side.
    return {{u"language"_s, settings.language()},
            {u"editTranslation"_s, settings.editTranslation()},
            {u"accentColor"_s, settings.accentColor()},
            {u"dynamicColor"_s, settings.dynamicColor()},
            {u"palette"_s, tr().text(u"settingsPickerPalette"_s)},
            {u"custom"_s, tr().text(u"settingsPickerCustom"_s)},
            {u"left"_s, settings.windowSide().left()},
            {u"right"_s, settings.windowSide().right()},
            {u"light"_s, settings.themeMode().light()},
            {u"system"_s, settings.themeMode().system()},
            {u"dark"_s, settings.themeMode().dark()},
            {u"hotkeyTitle"_s, settings.showApp()},
            {u"cancel"_s, tr().common().text(u"commonCancel"_s)},
            {u"ok"_s, tr().common().ok()},
            {u"copy"_s, tr().common().text(u"commonCopy"_s)},
            {u"deleteChoose"_s, tr().text(u"accountDeleteChoose"_s)},
            {u"deleteDataOnly"_s, tr().text(u"accountDeleteDataOnly"_s)},
            {u"deleteDataOnlyHint"_s, tr().text(u"accountDeleteDataOnlyHint"_s)},
            {u"deleteUserAccount"_s, tr().text(u"accountDeleteUserAccount"_s)},
            {u"deleteAccountHint"_s, tr().text(u"accountDeleteAccountHint"_s)},
            {u"deleteSignInHint"_s, tr().text(u"accountDeleteSignInHint"_s)},
            {u"syncNow"_s, account.syncNow()}};
}

bool SettingsPageController::rowShown(SettingsRowShown shown) const {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new one. Until it gets a case, its rows are shown.
    switch (shown) {
    case SettingsRowShown::Desktop:
        return m_context->platform.isDesktop();
    case SettingsRowShown::DataTransfer:
        return m_dataTransfer;
    case SettingsRowShown::SyncConfigured:
        return m_context->account.syncStatus().configured;
    case SettingsRowShown::Always:
        break;
    }
    return true;
}

QVariantList SettingsPageController::sections() const {
    if (!m_context)
        return {};
    const SettingsTexts& texts = tr().settings();
    QVariantList result;
    // A section shows when one of its rows does.
    for (const SettingsSectionDescription& section : settingsSections()) {
        QVariantList rows;
        // The whole table is scanned for each section, so rows keep their table order within a
        // section. A row whose section key matches no section is left out without any message.
        for (const SettingsRowDescription& described : rowTable()) {
            if (described.section != section.key || !rowShown(described.shown))
                continue;
            // Rows without a title or subtitle getter start with an empty string, which their fill
            // may replace. "value" and "danger" are set for all rows, so the view finds them even
            // where no fill touches them.
            QVariantMap r{{u"key"_s, described.key},
                          {u"kind"_s, described.kind},
                          {u"title"_s, described.title ? (texts.*described.title)() : QString()},
                          {u"subtitle"_s, described.subtitle ? (texts.*described.subtitle)() : QString()},
                          {u"glyph"_s, described.glyph},
                          {u"value"_s, false},
                          {u"danger"_s, false}};
            // Runs after the defaults because insert() replaces an existing key. With the window
            // on the right, the position row goes from value false and glyph 0xE5DC to true and
            // 0xE5DD.
            if (described.fill)
                described.fill(*this, described, r);
            rows.append(r);
        }
        // Off the desktop, for example, the hotkeys section loses its single row, so its heading
        // goes too.
        if (!rows.isEmpty())
            result.append(QVariantMap{
                {u"key"_s, section.key}, {u"title"_s, (texts.group().*section.title)()}, {u"rows"_s, rows}});
    }
    return result;
}

QString SettingsPageController::languageLabel() const {
    const SettingsState& s = state();
    // An unset locale means the app follows the system, so the row shows the text for that choice
    // instead of a language name.
    return s.locale ? m_context->translations.languageDisplayName(*s.locale)
                    : tr().settings().languageSetting().system();
}

void SettingsPageController::fillAccountRow(QVariantMap& r) const {
    const AccountTexts& account = tr().account();
    const SyncStatusView sync = m_context->account.syncStatus();
    const std::optional<AccountUser> user = m_context->account.currentUser();
    // The signed-out texts go in first; the signed-in path below overwrites them.
    r.insert(u"title"_s, account.localUser());
    r.insert(u"subtitle"_s, account.thisDeviceOnly());
    r.insert(u"button"_s, account.signIn());
    r.insert(u"signedIn"_s, sync.signedIn && user.has_value());
    // Both are needed: the status may report a session while no user is available, and the row
    // then stays in its signed-out form.
    if (!sync.signedIn || !user)
        return;
    // The display name wins, then the name of the provider. An empty or unknown provider ends at
    // the general e-mail text.
    const QString title = !user->displayName.isEmpty()    ? user->displayName
                          : user->provider == "apple"_L1  ? tr().text(u"accountAppleAccount"_s)
                          : user->provider == "google"_L1 ? tr().text(u"accountGoogleAccount"_s)
                                                          : tr().text(u"accountEmailSignIn"_s);
    // The private relay test comes before the address, so a relay address is not shown even when
    // there is one.
    const QString subtitle = user->applePrivateRelay ? tr().text(u"accountEmailHiddenByApple"_s)
                             : user->email.isEmpty() ? tr().text(u"accountEmailUnavailable"_s)
                                                     : user->email;
    r.insert(u"title"_s, title);
    r.insert(u"subtitle"_s, subtitle);
    r.insert(u"button"_s, account.signOut());
    const std::optional<QUrl> avatar = accountAvatarUrl(user->avatarUrl);
    // The failed set is searched with the same string the view receives. Without a usable image
    // the "avatar" key is missing altogether, not empty.
    if (avatar && !m_failedAvatars.contains(avatar->toString()))
        r.insert(u"avatar"_s, avatar->toString());
}

void SettingsPageController::fillSyncRow(QVariantMap& r) const {
    const AccountTexts& account = tr().account();
    const SyncStatusView sync = m_context->account.syncStatus();
    // Read once, so that the subtitle and the icon agree on whether the row is spinning.
    const bool spinning = syncSpinning();
    r.insert(u"title"_s, account.syncStatusTitle());
    r.insert(u"subtitle"_s, syncStatusText(account.syncStatus(), sync, spinning));
    r.insert(u"icon"_s, syncIconName(syncStatusIcon(sync, spinning)));
    r.insert(u"button"_s, sync.configured ? account.syncNow() : QString());
}

} // namespace lw

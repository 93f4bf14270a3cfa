// SPDX-License-Identifier: MIT
// The settings page's sections and rows, and the texts of its dialogs, built from the current
// settings, sync state and texts.
#include "app/settings/SettingsPageController.h"

#include "app/settings/SettingsNotifier.h"
#include "app/settings/SettingsPageServices.h"
#include "app/settings/SettingsRows.h"
#include "app/settings/SettingsSwitchRows.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/CommonTexts.h"
#include "i18n/sections/SettingsTexts.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

QVariantMap row(const QString& key, const QString& kind, const QString& title, const QString& subtitle = {}) {
    return {{u"key"_s, key},           {u"kind"_s, kind},   {u"title"_s, title},
            {u"subtitle"_s, subtitle}, {u"value"_s, false}, {u"danger"_s, false}};
}

// A switch row as the table describes it, with its value in `state`.
QVariantMap switchRow(const QString& key, const SettingsTexts& texts, const SettingsState& state) {
    const SettingsSwitchRow* described = settingsSwitchRow(key);
    QVariantMap r = row(key, u"switch"_s, (texts.*described->title)());
    r.insert(u"value"_s, state.*described->value);
    return r;
}

QVariantMap section(const QString& key, const QString& title, const QVariantList& rows) {
    return {{u"key"_s, key}, {u"title"_s, title}, {u"rows"_s, rows}};
}

} // namespace

QVariantMap SettingsPageController::texts() const {
    const SettingsTexts& settings = tr().settings();
    const AccountTexts& account = tr().account();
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

QVariantList SettingsPageController::sections() const {
    const SettingsState& s = state();
    const SettingsTexts& texts = tr().settings();
    const AccountTexts& account = tr().account();
    const SettingsGroupTexts& groups = texts.group();
    const bool desktop = m_context->platform.isDesktop();
    const SyncStatusView sync = m_context->account.syncStatus();
    const bool spinning = syncSpinning();
    QVariantList result;

    QVariantList accountRows;
    if (sync.configured) {
        const std::optional<AccountUser> user = m_context->account.currentUser();
        QVariantMap r = row(u"account"_s, u"account"_s, account.localUser(), account.thisDeviceOnly());
        r.insert(u"button"_s, account.signIn());
        r.insert(u"signedIn"_s, sync.signedIn && user.has_value());
        if (sync.signedIn && user) {
            const QString title = !user->displayName.isEmpty()    ? user->displayName
                                  : user->provider == "apple"_L1  ? tr().text(u"accountAppleAccount"_s)
                                  : user->provider == "google"_L1 ? tr().text(u"accountGoogleAccount"_s)
                                                                  : tr().text(u"accountEmailSignIn"_s);
            const QString subtitle = user->applePrivateRelay ? tr().text(u"accountEmailHiddenByApple"_s)
                                     : user->email.isEmpty() ? tr().text(u"accountEmailUnavailable"_s)
                                                             : user->email;
            r.insert(u"title"_s, title);
            r.insert(u"subtitle"_s, subtitle);
            r.insert(u"button"_s, account.signOut());
            const std::optional<QUrl> avatar = accountAvatarUrl(user->avatarUrl);
            if (avatar && !m_failedAvatars.contains(avatar->toString()))
                r.insert(u"avatar"_s, avatar->toString());
        }
        accountRows.append(r);
    }
    QVariantMap syncRow = row(u"sync"_s, u"sync"_s, account.syncStatusTitle(),
                              syncStatusText(account.syncStatus(), sync, spinning));
    syncRow.insert(u"icon"_s, syncIconName(syncStatusIcon(sync, spinning)));
    syncRow.insert(u"button"_s, sync.configured ? account.syncNow() : QString());
    accountRows.append(syncRow);
    result.append(section(u"account"_s, groups.account(), accountRows));

    result.append(section(u"prompts"_s, groups.prompts(),
                          {switchRow(u"rememberInputs"_s, texts, s), switchRow(u"newOnTop"_s, texts, s),
                           switchRow(u"expandDef"_s, texts, s),
                           row(u"samplePrompts"_s, u"plain"_s, texts.samplePrompts())}));

    QVariantList backup;
    if (m_dataTransfer) {
        backup.append(row(u"exportData"_s, u"plain"_s, texts.exportData(), texts.exportDataHint()));
        backup.append(row(u"importData"_s, u"plain"_s, texts.importData(), texts.importDataHint()));
    }
    QVariantMap deleteRow = row(u"deleteAllData"_s, u"plain"_s, account.deleteAllData());
    deleteRow.insert(u"danger"_s, true);
    backup.append(deleteRow);
    result.append(section(u"backup"_s, groups.backupRestore(), backup));

    const QString language =
        s.locale ? m_context->translations.languageDisplayName(*s.locale) : texts.languageSetting().system();
    result.append(
        section(u"colorsUi"_s, groups.colorsUi(),
                {row(u"language"_s, u"plain"_s, texts.language(), language),
                 row(u"theme"_s, u"theme"_s, texts.theme(), themeModeLabel(texts.themeMode(), s.themeMode)),
                 row(u"accentColor"_s, u"accent"_s, texts.accentColor(),
                     accentColorLabel(texts.themeColor(), s.primaryColor))}));

    QVariantList appearance;
    if (desktop) {
        QVariantMap side =
            row(u"position"_s, u"side"_s, texts.position(), texts.windowSide().label(s.windowOnRight));
        side.insert(u"value"_s, s.windowOnRight);
        appearance.append(side);
        appearance.append(switchRow(u"slideAnimation"_s, texts, s));
        appearance.append(switchRow(u"edgeTrigger"_s, texts, s));
    }
    appearance.append(switchRow(u"hideTopBarOnScroll"_s, texts, s));
    appearance.append(switchRow(u"hideBottomBarOnScroll"_s, texts, s));
    result.append(section(u"appearance"_s, groups.appearance(), appearance));

    if (desktop)
        result.append(
            section(u"hotkeys"_s, groups.hotkeys(), {row(u"hotkey"_s, u"hotkey"_s, texts.showApp())}));

    QVariantList application;
    if (desktop)
        application.append(switchRow(u"autostart"_s, texts, s));
    application.append(row(u"sendFeedback"_s, u"plain"_s, texts.sendFeedback()));
    application.append(row(u"homepage"_s, u"plain"_s, texts.homepage()));
    application.append(row(u"about"_s, u"plain"_s, texts.about(), m_context->platform.appVersion()));
    result.append(section(u"application"_s, groups.application(), application));
    return result;
}

} // namespace lw

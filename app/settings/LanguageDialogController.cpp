// SPDX-License-Identifier: MIT
#include "app/settings/LanguageDialogController.h"

#include "app/preferences/SettingsNotifier.h"
#include "app/settings/SettingsPageContext.h"
#include "app/settings/SettingsPageServices.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationFileExport.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/sections/SettingsTexts.h"
#include "library/HomeServices.h"
#include "library/UiTask.h"

#include <QPointer>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Backs the language dialog: lists the languages, applies the chosen one and exports its
// translation file. The calls from QML hand their work to start() as tasks; chosen() and
// exportFile() can also be awaited directly. No choice is stored here: the list and the current
// tag are read from the context on each call, so `changed` is enough to refresh a view. The dialog
// may be destroyed while a task waits, so the tasks check a QPointer before touching it again.
const Logger kLanguageLog{u"SettingsSliverList"_s};

} // namespace

LanguageDialogController::LanguageDialogController(SettingsPageContext& context, QObject* parent)
    : QObject(parent), m_context(context) {}

void LanguageDialogController::start(QCoro::Task<> task) {
    runUiTask(this, kLanguageLog, m_context.messages, std::move(task));
}

QVariantList LanguageDialogController::languages() const {
    const AppTranslations& tr = *m_context.translations.currentTranslations();
    QVariantList items{
        QVariantMap{{u"tag"_s, QString()}, {u"title"_s, tr.settings().languageSetting().system()}}};
    for (AppLocale locale : allAppLocales())
        items.append(QVariantMap{{u"tag"_s, appLocaleTag(locale)},
                                 {u"title"_s, m_context.translations.languageDisplayName(locale)}});
    return items;
}

QString LanguageDialogController::tag() const {
    const std::optional<AppLocale>& locale = m_context.settings.state().locale;
    return locale ? appLocaleTag(*locale) : QString();
}

void LanguageDialogController::choose(const QString& tag) {
    std::optional<AppLocale> locale;
    if (!tag.isEmpty()) {
        // The dialog offers the 22 tags only; anything else reads as English.
        locale = parseAppLocaleTag(tag);
    }
    start(chosen(locale));
}

QCoro::Task<> LanguageDialogController::chosen(std::optional<AppLocale> locale) {
    QPointer<LanguageDialogController> self(this);
    SettingsNotifier& settings = m_context.settings;
    // The tray follows the language change itself (its menu is rebuilt in the new texts).
    co_await settings.changeLocaleSetting(locale);
    // A change that throws never gets here, so `done` is emitted only for a choice that went
    // through.
    if (self)
        Q_EMIT self->done();
}

void LanguageDialogController::loadNames() {
    // Both pointers are parameters, which the coroutine frame keeps; captures would live in this
    // temporary lambda and be gone after the first suspension.
    start([](TranslationSettings* translations, QPointer<LanguageDialogController> dialog) -> QCoro::Task<> {
        co_await translations->loadAllTranslations();
        if (dialog) {
            Q_EMIT dialog->changed();
            Q_EMIT dialog->namesLoaded();
        }
    }(&m_context.translations, QPointer<LanguageDialogController>(this)));
}

void LanguageDialogController::exportTranslation() {
    start(exportFile());
}

QCoro::Task<> LanguageDialogController::exportFile() {
    QPointer<LanguageDialogController> self(this);
    SettingsPageContext* context = &m_context;
    // Read once, before the save panel opens, so the exported language is the one the suggested
    // name was made for even if the setting changes meanwhile.
    const std::optional<AppLocale> setting = context->settings.state().locale;
    QString name = TranslationFileExport::suggestedFileName(
        context->translations.currentTranslations()->appName(), setting);
    const std::optional<QString> path = co_await context->platform.chooseSavePath(std::move(name));
    if (!path)
        co_return;
    try {
        TranslationFileExport::exportTo(context->translationFiles, setting, *path);
    } catch (const TranslationExportError& e) {
        // Only export errors end here; others pass to the awaiting caller. The failure is logged
        // even when the dialog is gone, the toast is not shown then.
        kLanguageLog.warning(u"Translation export failed"_s, errorText(e));
        if (self)
            context->messages.showErrorToast(errorText(e));
    }
}

} // namespace lw

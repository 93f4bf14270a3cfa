// SPDX-License-Identifier: MIT
#include "i18n/locale/ToolkitTranslations.h"

#include "engine/log/Logger.h"
#include "i18n/locale/TranslationSettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {
// Keeps Qt's own texts in step with the interface language. follow() applies the current locale
// and then repeats this on each localeChanged; apply() takes the old translator out before loading
// the next, so this object has at most one installed.
const Logger kLog{u"ToolkitTranslations"_s};
} // namespace

ToolkitTranslations::ToolkitTranslations(QString directory) : m_directory(std::move(directory)) {}

ToolkitTranslations::~ToolkitTranslations() {
    // The connected lambda captures `this`, and its context object is the settings, so the
    // connection would otherwise outlive this object.
    QObject::disconnect(m_following);
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

QString ToolkitTranslations::defaultDirectory() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool ToolkitTranslations::apply(AppLocale locale) {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // Qt's source texts are English, so removing the old translator is all that en needs.
    if (locale == AppLocale::en) {
        return false;
    }
    // "qt_<language>" gathers Qt's modules' catalogues of that language (qtbase and the
    // rest). Loading by locale tries the region forms Qt's files use ("zh_TW", "pt_BR").
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(toPlatformLocale(locale), u"qt"_s, u"_"_s, m_directory)) {
        kLog.info(u"No Qt translations for "_s + appLocaleTag(locale) + u" in "_s + m_directory);
        return false;
    }
    // The application does not take ownership, so m_translator must keep the object alive until it
    // is removed.
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    kLog.info(u"Qt's texts from "_s + m_translator->filePath());
    return true;
}

void ToolkitTranslations::follow(TranslationSettings& translations) {
    // Drops an earlier connection, so that repeated calls leave a single handler.
    QObject::disconnect(m_following);
    apply(translations.currentAppLocale());
    m_following = QObject::connect(&translations, &TranslationSettings::localeChanged, &translations,
                                   [this](AppLocale locale) { apply(locale); });
}

QString ToolkitTranslations::installedFile() const {
    return m_translator ? m_translator->filePath() : QString();
}

} // namespace lw

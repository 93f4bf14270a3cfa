// SPDX-License-Identifier: MIT
#include "i18n/qml/TranslationBackend.h"

#include "i18n/locale/TranslationSettings.h"

#include <QQmlEngine>

namespace lw {

namespace {

MessageArguments toArguments(const QVariantMap& map) {
    MessageArguments arguments;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        arguments.insert(it.key(), it.value().toString());
    }
    return arguments;
}

} // namespace

TranslationBackend::TranslationBackend(TranslationSettings& settings, QObject* parent)
    : QObject(parent), m_settings(&settings) {
    connect(m_settings, &TranslationSettings::localeChanged, this, &TranslationBackend::bump);
    connect(m_settings, &TranslationSettings::translationsChanged, this, &TranslationBackend::bump);
}

TranslationBackend* TranslationBackend::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    static TranslationBackend* backend = new TranslationBackend(TranslationSettings::instance());
    QJSEngine::setObjectOwnership(backend, QJSEngine::CppOwnership);
    return backend;
}

void TranslationBackend::bump() {
    ++m_revision;
    emit languageChanged();
}

QString TranslationBackend::localeTag() const {
    return m_settings->currentAppLocaleTag();
}

bool TranslationBackend::leftToRight() const {
    return m_settings->isLeftToRightLocale();
}

QString TranslationBackend::text(const QString& key) const {
    return m_settings->currentTranslations()->text(key);
}

QString TranslationBackend::format(const QString& key, const QVariantMap& arguments) const {
    return m_settings->currentTranslations()->format(key, toArguments(arguments));
}

QString TranslationBackend::plural(const QString& key, qint64 count, const QVariantMap& arguments) const {
    return m_settings->currentTranslations()->plural(key, count, toArguments(arguments));
}

QString TranslationBackend::languageDisplayName(const QString& tag) const {
    return m_settings->languageDisplayName(parseAppLocaleTag(tag));
}

} // namespace lw

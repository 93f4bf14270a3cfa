// SPDX-License-Identifier: MIT
#include "i18n/qml/TranslationBackend.h"

#include "engine/ServiceRegistry.h"
#include "i18n/locale/TranslationSettings.h"

#include <QQmlEngine>

namespace lw {

namespace {

MessageArguments toArguments(const QVariantMap& map) {
    MessageArguments arguments;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // Numbers become their plain text, so 5 arrives as "5". A value with no text form becomes
        // an empty string but keeps its key, so it still counts as a given argument.
        arguments.insert(it.key(), it.value().toString());
    }
    return arguments;
}

} // namespace

TranslationBackend::TranslationBackend(TranslationSettings& settings, QObject* parent)
    : QObject(parent), m_settings(&settings) {
    // Both signals are needed: switching to a locale already loaded emits only localeChanged(),
    // and a new plural rule only translationsChanged(). A switch that has to load first emits both
    // and so bumps twice.
    connect(m_settings, &TranslationSettings::localeChanged, this, &TranslationBackend::bump);
    connect(m_settings, &TranslationSettings::translationsChanged, this, &TranslationBackend::bump);
}

TranslationBackend::~TranslationBackend() = default;

TranslationBackend* TranslationBackend::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(jsEngine);
    auto* backend = ServiceRegistry::find<TranslationBackend>(qmlEngine);
    // A view loaded without start-up (a page's test) reads the process's language
    // settings through one of its own, which lives as long as the engine.
    if (!backend) {
        backend = new TranslationBackend(TranslationSettings::instance(), qmlEngine);
        // Registered so that a later call for the same engine finds this backend instead of
        // creating another.
        ServiceRegistry::provide(*qmlEngine, backend);
    }
    // Set on both paths, since the QML engine would otherwise treat a singleton handed to it by
    // create() as its own to delete.
    QJSEngine::setObjectOwnership(backend, QJSEngine::CppOwnership);
    return backend;
}

void TranslationBackend::bump() {
    // Raised before the signal, so bindings that run in response already read the new number.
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
    // The root is fetched on every call and not kept, so the text follows a switch or a replaced
    // root at once.
    return m_settings->currentTranslations()->text(key);
}

QString TranslationBackend::format(const QString& key, const QVariantMap& arguments) const {
    return m_settings->currentTranslations()->format(key, toArguments(arguments));
}

QString TranslationBackend::plural(const QString& key, qint64 count, const QVariantMap& arguments) const {
    return m_settings->currentTranslations()->plural(key, count, toArguments(arguments));
}

QString TranslationBackend::languageDisplayName(const QString& tag) const {
    // A tag that cannot be used is matched to en, so it gives the name of English and not an empty
    // string.
    return m_settings->languageDisplayName(parseAppLocaleTag(tag));
}

} // namespace lw

// SPDX-License-Identifier: MIT
#include "i18n/locale/TranslationSettings.h"

#include "engine/log/Logger.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace lw {

namespace {

// The logger is built on the first call, so it does not depend on the order in which static
// objects are initialised.
const Logger& log() {
    static const Logger logger{u"TranslationSettings"_s};
    return logger;
}

} // namespace

TranslationSettings::TranslationSettings(std::shared_ptr<const TranslationSource> source,
                                         DeviceLocaleProvider deviceLocale, QObject* parent)
    : QObject(parent), m_source(source ? std::move(source) : std::make_shared<ResourceTranslationSource>()),
      m_deviceLocale(deviceLocale ? std::move(deviceLocale)
                                  : DeviceLocaleProvider([] { return DeviceLocale::fromEnvironment(); })) {
    // m_english must be filled before buildRoot() runs, which uses it both as the texts of the
    // English root and as the fallback of every root. The root inserted next is what
    // currentTranslations() falls back on, so that method has an answer from here on.
    m_english = readCatalog(AppLocale::en);
    m_roots.insert(AppLocale::en, buildRoot(AppLocale::en, std::nullopt, {}));
}

TranslationSettings::~TranslationSettings() = default;

TranslationSettings& TranslationSettings::instance() {
    static TranslationSettings* settings = new TranslationSettings(); // lives as long as the process
    return *settings;
}

std::shared_ptr<const TranslationCatalog> TranslationSettings::readCatalog(AppLocale locale) const {
    QString error;
    const auto bytes = m_source->read(locale, &error);
    if (!bytes) {
        log().warning(u"Language file unreadable, using English texts: "_s + appLocaleTag(locale), error);
        // An empty catalogue instead of null still lets buildRoot() make a root. The locale then
        // counts as loaded, and loadLocaleTexts() does not try the file again.
        return std::make_shared<TranslationCatalog>();
    }
    auto catalog = std::make_shared<TranslationCatalog>(TranslationCatalog::parse(*bytes, &error));
    // An empty result is only logged, not rejected: it is returned like any other and gets its
    // root, with the English texts behind it.
    if (catalog->isEmpty()) {
        log().warning(u"Language file corrupt, using English texts: "_s + appLocaleTag(locale), error);
    }
    return catalog;
}

std::shared_ptr<const AppTranslations> TranslationSettings::buildRoot(AppLocale locale,
                                                                      std::optional<PluralResolver> resolver,
                                                                      TranslationOverrides overrides) const {
    // English shares the catalogue read by the constructor. Any other locale is read from the
    // source on each call, so replacing a root for a new plural rule reads its file again.
    auto texts = locale == AppLocale::en ? m_english : readCatalog(locale);
    return std::make_shared<AppTranslations>(locale, std::move(texts), m_english, std::move(resolver),
                                             std::move(overrides));
}

QCoro::Task<> TranslationSettings::loadLocaleTexts(AppLocale locale) {
    if (m_roots.contains(locale) || m_loading.contains(locale)) {
        co_return;
    }
    // Marked before the suspension, so that a second call made while this one waits returns early
    // instead of building the same root twice.
    m_loading.insert(locale);
    // Loading is asynchronous: the caller's event loop runs before the file is read.
    co_await QCoro::sleepFor(0ms);
    // The root is stored and the mark removed before the signal goes out, so a listener that reads
    // texts or asks isLoading() sees the finished state.
    m_roots.insert(locale, buildRoot(locale, std::nullopt, {}));
    m_loading.remove(locale);
    emit translationsChanged();
}

QCoro::Task<> TranslationSettings::loadAllTranslations() {
    for (AppLocale locale : allAppLocales()) {
        // A locale that already has a root, as English does from construction, returns without a
        // signal; each one newly loaded emits translationsChanged() once.
        co_await loadLocaleTexts(locale);
    }
}

QCoro::Task<> TranslationSettings::switchLocale(AppLocale locale, bool followDevice) {
    co_await loadLocaleTexts(locale);
    // currentAppLocale() also answers en while m_current is unset. Testing m_current as well makes
    // a first switch to en emit localeChanged(), while a second switch to en does not.
    const bool changed = currentAppLocale() != locale || !m_current;
    m_current = locale;
    if (changed) {
        emit localeChanged(locale);
    }
    m_followDeviceLocale = followDevice;
}

QCoro::Task<> TranslationSettings::setAppLocale(AppLocale locale) {
    co_await switchLocale(locale, false);
}

QCoro::Task<> TranslationSettings::useDeviceLocale() {
    co_await switchLocale(findDeviceLocale(), true);
}

QCoro::Task<> TranslationSettings::setLocaleFromTag(const QString& tag) {
    // The tag is parsed before anything suspends, so the coroutine no longer needs the caller's
    // string when it resumes.
    co_await switchLocale(parseAppLocaleTag(tag), false);
}

QCoro::Task<> TranslationSettings::installPluralResolvers(AppLocale locale, PluralResolver resolver) {
    co_await loadLocaleTexts(locale);
    TranslationOverrides overrides;
    if (const auto loaded = m_roots.value(locale)) {
        // The overrides are copied from the present root because buildRoot() starts from nothing
        // but its arguments; passing an empty set would lose them.
        overrides = loaded->meta().overrides;
    }
    // The old root is replaced, not altered. Code that still holds its shared pointer keeps the
    // former plural rule until it fetches the root again.
    m_roots.insert(locale, buildRoot(locale, std::move(resolver), std::move(overrides)));
    emit translationsChanged();
}

QCoro::Task<> TranslationSettings::onDeviceLocalesChanged(const QStringList& deviceTags) {
    if (!m_followDeviceLocale) {
        co_return;
    }
    if (deviceTags.isEmpty()) {
        // Following stays on, so a later list that is not empty is acted on again. This branch
        // also keeps first() below from being called on an empty list.
        co_await switchLocale(AppLocale::en, true);
        co_return;
    }
    // Only the first tag counts: for "fr-FR", "de-DE" the result comes from "fr-FR" alone, and the
    // second is not tried.
    co_await switchLocale(DeviceLocale::fromName(deviceTags.first()).resolve(), true);
}

std::shared_ptr<const AppTranslations> TranslationSettings::currentTranslations() const {
    if (auto current = m_roots.value(currentAppLocale())) {
        return current;
    }
    return m_roots.value(AppLocale::en);
}

std::shared_ptr<const AppTranslations> TranslationSettings::translationsOf(AppLocale locale) const {
    return m_roots.value(locale);
}

AppLocale TranslationSettings::currentAppLocale() const {
    return m_current.value_or(AppLocale::en);
}

bool TranslationSettings::isLeftToRightLocale() const {
    return isLeftToRightLanguage(languageCode(currentAppLocale()));
}

AppLocale TranslationSettings::findDeviceLocale() const {
    // The provider is called each time and its answer is not kept, so a changed device locale
    // shows on the next call.
    return m_deviceLocale().resolve();
}

QString TranslationSettings::languageDisplayName(AppLocale locale) const {
    const auto root = m_roots.value(locale);
    return root ? root->ownLanguageName() : QString();
}

} // namespace lw

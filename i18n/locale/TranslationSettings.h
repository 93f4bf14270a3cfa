// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/catalogue/AppTranslations.h"
#include "i18n/catalogue/TranslationSource.h"
#include "i18n/locale/AppLocale.h"
#include "i18n/locale/DeviceLocale.h"
#include "i18n/plural/PluralRules.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lw {

// The loaded translation roots and the current locale of the process. English is
// loaded on construction; every other locale is loaded on first use, once, and kept.
// A locale whose file cannot be read or parsed gets a root that reads English (the
// failure is logged). UI thread only; free of QML so the start-up code can use it.
class TranslationSettings : public QObject {
    Q_OBJECT

  public:
    using DeviceLocaleProvider = std::function<DeviceLocale()>;

    // `source` supplies the language files (the compiled-in ones by default);
    // `deviceLocale` reports the device's locale (the environment by default).
    explicit TranslationSettings(std::shared_ptr<const TranslationSource> source = nullptr,
                                 DeviceLocaleProvider deviceLocale = nullptr, QObject* parent = nullptr);
    ~TranslationSettings() override;

    // The process-wide instance, created on first use.
    [[nodiscard]] static TranslationSettings& instance();

    // Switches to the locale and stops following the device.
    QCoro::Task<> setAppLocale(AppLocale locale);
    // Switches to the device's locale and follows later changes of it.
    QCoro::Task<> useDeviceLocale();
    // Switches to the best match of a stored tag (en for anything unusable) and stops
    // following the device. The tag never names a file.
    QCoro::Task<> setLocaleFromTag(const QString& tag);

    // Loads a locale's texts unless they are loaded or being loaded (it does not wait
    // for a load under way).
    QCoro::Task<> loadLocaleTexts(AppLocale locale);
    // Loads all 22 locales one after another in declaration order.
    QCoro::Task<> loadAllTranslations();

    // Gives the locale a root that carries `resolver` as its plural rule instead of the
    // language's CLDR rule, loading the locale first; the root's overrides are kept.
    QCoro::Task<> installPluralResolvers(AppLocale locale, PluralResolver resolver);

    // The device's preferred locales changed (tags such as "fr-FR"); only acted on
    // while following the device. An empty list switches to en.
    QCoro::Task<> onDeviceLocalesChanged(const QStringList& deviceTags);

    // The root of the current locale; the English root while that one is not loaded.
    [[nodiscard]] std::shared_ptr<const AppTranslations> currentTranslations() const;
    // The loaded root of a locale, or null.
    [[nodiscard]] std::shared_ptr<const AppTranslations> translationsOf(AppLocale locale) const;
    [[nodiscard]] bool isLoaded(AppLocale locale) const { return m_roots.contains(locale); }
    [[nodiscard]] bool isLoading(AppLocale locale) const { return m_loading.contains(locale); }

    // en until the first switch.
    [[nodiscard]] AppLocale currentAppLocale() const;
    [[nodiscard]] QString currentAppLocaleTag() const { return appLocaleTag(currentAppLocale()); }
    [[nodiscard]] bool isLeftToRightLocale() const;
    [[nodiscard]] bool followDeviceLocale() const { return m_followDeviceLocale; }
    [[nodiscard]] AppLocale findDeviceLocale() const;

    // The locale's own name from its loaded root; "" while it is not loaded.
    [[nodiscard]] QString languageDisplayName(AppLocale locale) const;

    [[nodiscard]] const TranslationSource& source() const { return *m_source; }

  signals:
    // The current locale changed; its texts are loaded by then.
    void localeChanged(lw::AppLocale locale);
    // A root was added or replaced; texts read earlier may have changed.
    void translationsChanged();

  private:
    QCoro::Task<> switchLocale(AppLocale locale, bool followDevice);
    [[nodiscard]] std::shared_ptr<const AppTranslations>
    buildRoot(AppLocale locale, std::optional<PluralResolver> resolver, TranslationOverrides overrides) const;
    [[nodiscard]] std::shared_ptr<const TranslationCatalog> readCatalog(AppLocale locale) const;

    std::shared_ptr<const TranslationSource> m_source;
    DeviceLocaleProvider m_deviceLocale;
    std::shared_ptr<const TranslationCatalog> m_english;
    QHash<AppLocale, std::shared_ptr<const AppTranslations>> m_roots;
    QSet<AppLocale> m_loading;
    std::optional<AppLocale> m_current;
    bool m_followDeviceLocale = false;
};

} // namespace lw

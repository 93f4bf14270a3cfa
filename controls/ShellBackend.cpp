// SPDX-License-Identifier: MIT
#include "controls/ShellBackend.h"

#include "controls/BundledLicenses.h"
#include "controls/ShellHost.h"
#include "controls/ToastController.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "engine/ServiceRegistry.h"
#include "engine/log/Logger.h"
#include "i18n/locale/AppLocale.h"
#include "i18n/locale/LeftToRight.h"
#include "i18n/locale/TranslationSettings.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include <qcoro/qcorotask.h>

#ifndef LW_PUBLISHER_NAME
// Serves the QML views with application facts and actions: version, publisher, licences,
// languages, first run and links. Stored state belongs to the ShellHost, which may be null; the
// getters then give neutral answers and a language change goes straight to the translation
// settings. Language changes run as a coroutine that outlasts the call, reporting success by a
// signal and failure by a toast. The publisher values below are defaults that the build can
// override.
#define LW_PUBLISHER_NAME "The LanternWise developers"
#endif
#ifndef LW_PUBLISHER_URL
#define LW_PUBLISHER_URL "https://lanternwise.app"
#endif
#ifndef LW_TERMS_URL
#define LW_TERMS_URL "https://lanternwise.app/terms"
#endif
#ifndef LW_PRIVACY_URL
#define LW_PRIVACY_URL "https://lanternwise.app/privacy"
#endif

namespace lw {

namespace {

const Logger kShellBackendLog{QStringLiteral("WelcomePage")};

// Only self is guarded against destruction during the wait. The translations, the host and the
// toasts must outlive the change, as they are used through a plain reference and plain pointers.
QCoro::Task<void> runLanguageChange(QPointer<ShellBackend> self, TranslationSettings& translations,
                                    ShellHost* host, ToastController* toasts, AppLocale chosen) {
    try {
        std::optional<AppLocale> locale = chosen;
        // Picking the device's own language counts as no choice of its own, so it is passed on as
        // an empty locale and not as a fixed one.
        if (chosen == translations.findDeviceLocale())
            locale = std::nullopt;
        if (host)
            co_await host->changeLocale(locale);
        else if (locale)
            co_await translations.setAppLocale(*locale);
        else
            co_await translations.useDeviceLocale();
        if (self)
            emit self->selectedLocaleTagChanged();
    } catch (const std::exception& e) {
        // Caught here because the caller drops the task and would never see the exception.
        kShellBackendLog.warning(QStringLiteral("Changing the language failed"), errorText(e));
        if (toasts)
            toasts->showError(errorText(e));
    }
}

} // namespace

ShellBackend::ShellBackend(TranslationSettings& translations, ShellHost* host, ToastController* toasts,
                           QObject* parent)
    : QObject(parent), m_translations(translations), m_host(host), m_toasts(toasts),
      m_clock([] { return QDate::currentDate(); }), m_quit([] { QCoreApplication::quit(); }) {
    // The selected tag is read from the host, so a change of its stored locale is a change of this
    // property too.
    if (m_host)
        connect(m_host, &ShellHost::storedLocaleChanged, this, &ShellBackend::selectedLocaleTagChanged);
}

ShellBackend* ShellBackend::create(QQmlEngine* qmlEngine, QJSEngine*) {
    auto* shell = ServiceRegistry::find<ShellBackend>(qmlEngine);
    // A view loaded without start-up (a page preview) gets a shell without settings.
    if (!shell) {
        // The engine is the parent and deletes this fallback shell; providing it as a service lets
        // later lookups on the same engine find it.
        shell = new ShellBackend(TranslationSettings::instance(), nullptr,
                                 ServiceRegistry::find<ToastController>(qmlEngine), qmlEngine);
        ServiceRegistry::provide(*qmlEngine, shell);
    }
    // Without this the QML engine could take the singleton for its own and delete an object that
    // C++ still holds.
    QJSEngine::setObjectOwnership(shell, QJSEngine::CppOwnership);
    return shell;
}

bool ShellBackend::firstRun() const {
    return m_host && m_host->firstRun();
}

QString ShellBackend::appVersion() const {
    return leftToRightIsolated(QCoreApplication::applicationVersion());
}

// An empty tag means that no language is stored, or that there is no host.
QString ShellBackend::selectedLocaleTag() const {
    const std::optional<AppLocale> locale = m_host ? m_host->storedLocale() : std::nullopt;
    return locale ? appLocaleTag(*locale) : QString();
}

QStringList ShellBackend::localeTags() const {
    QStringList tags;
    for (const AppLocale locale : allAppLocales())
        tags.append(appLocaleTag(locale));
    return tags;
}

// Gives -1 for a tag that is not in the list, which includes the empty tag of selectedLocaleTag().
int ShellBackend::localeTagIndex(const QString& tag) const {
    return static_cast<int>(localeTags().indexOf(tag));
}

QString ShellBackend::publisherUrl() const {
    return QStringLiteral(LW_PUBLISHER_URL);
}

QString ShellBackend::publisherLabel() const {
    QString label = publisherUrl();
    label.remove(QStringLiteral("https://"));
    return label;
}

QString ShellBackend::rightsLine() const {
    return QStringLiteral("© %1 %2").arg(m_clock().year()).arg(QStringLiteral(LW_PUBLISHER_NAME));
}

QString ShellBackend::termsUrl() const {
    return QStringLiteral(LW_TERMS_URL);
}

QString ShellBackend::privacyUrl() const {
    return QStringLiteral(LW_PRIVACY_URL);
}

QVariantList ShellBackend::bundledLicenses() {
    QVariantList entries;
    // The lw:: prefix is needed: inside this class the plain name finds the member function
    // itself. Each call reads all the licence texts again.
    for (const BundledLicense& entry : lw::bundledLicenses())
        entries << QVariantMap{{QStringLiteral("name"), entry.name},
                               {QStringLiteral("license"), entry.license},
                               {QStringLiteral("text"), entry.text()}};
    return entries;
}

QString ShellBackend::localeBadge(const QString& tag) {
    static const QHash<QString, QString> badges{
        {QStringLiteral("en"), QStringLiteral("EN")},      {QStringLiteral("ar"), QStringLiteral("ع")},
        {QStringLiteral("cs"), QStringLiteral("Č")},       {QStringLiteral("de"), QStringLiteral("DE")},
        {QStringLiteral("el"), QStringLiteral("ΕΛ")},      {QStringLiteral("es"), QStringLiteral("ES")},
        {QStringLiteral("fi"), QStringLiteral("FI")},      {QStringLiteral("fr"), QStringLiteral("FR")},
        {QStringLiteral("id"), QStringLiteral("ID")},      {QStringLiteral("it"), QStringLiteral("IT")},
        {QStringLiteral("ja"), QStringLiteral("日")},      {QStringLiteral("ko"), QStringLiteral("한")},
        {QStringLiteral("nl"), QStringLiteral("NL")},      {QStringLiteral("pl"), QStringLiteral("Ł")},
        {QStringLiteral("pt"), QStringLiteral("PT")},      {QStringLiteral("ro"), QStringLiteral("Ă")},
        {QStringLiteral("ru"), QStringLiteral("РУ")},      {QStringLiteral("sv"), QStringLiteral("Å")},
        {QStringLiteral("tr"), QStringLiteral("İ")},       {QStringLiteral("uk"), QStringLiteral("УК")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简")}, {QStringLiteral("zh-Hant"), QStringLiteral("繁")},
    };
    // An unlisted tag gives an empty badge, so a new language needs its entry here as well.
    return badges.value(tag);
}

// Falls back to the tag itself, so that a language whose name is not available still has a label.
QString ShellBackend::ownLanguageName(const QString& tag) const {
    const QString name = m_translations.languageDisplayName(parseAppLocaleTag(tag));
    return name.isEmpty() ? tag : name;
}

QString ShellBackend::appIconSource(double devicePixelRatio) {
    const double x = devicePixelRatio * 256.0;
    // Picks the smallest image that covers 256 logical pixels: a ratio of 1 takes 256, 1.5 needs
    // 384 and takes 512, and 2.5 needs 640 and takes 1024. Above a ratio of 4 the largest image is
    // scaled up.
    const int size = x <= 256.0 ? 256 : (x > 512.0 ? 1024 : 512);
    return QStringLiteral("qrc:/qt/qml/LanternWise/Controls/img/app_icon-%1.png").arg(size);
}

void ShellBackend::finishFirstRun() {
    // Also covers the missing host, since firstRun() is false without one; m_host can be used
    // below. A second call does nothing and emits no signal.
    if (!firstRun())
        return;
    m_host->endFirstRun();
    emit firstRunChanged();
}

void ShellBackend::quit() {
    m_quit();
}

void ShellBackend::openUrl(const QString& url) {
    // Without a host nothing is opened, and the log gets the same warning as when the host reports
    // failure.
    if (!m_host || !m_host->openUrl(url))
        kShellBackendLog.warning(QStringLiteral("No opener for ") + url);
}

void ShellBackend::changeWelcomeLanguage(const QString& tag) {
    // The task starts at once and goes on after its handle is dropped. The tag is parsed before
    // that, so the coroutine keeps no reference to the string.
    runLanguageChange(this, m_translations, m_host, m_toasts, parseAppLocaleTag(tag));
}

void ShellBackend::loadAllLanguageNames() {
    // Nobody waits for the result; a failure is only logged, with this message.
    runDetached(m_translations.loadAllTranslations(), kShellBackendLog,
                QStringLiteral("Loading the language names failed"));
}

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace lw {

class ShellHost;
class ToastController;
class TranslationSettings;

// The application-wide actions and facts the shell pages need: the first-run flag,
// quitting, the language of the first-run picker, the version and the about page's
// links. C++ owns it; the application builds it over its ShellHost.
class ShellBackend : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
    Q_PROPERTY(bool firstRun READ firstRun NOTIFY firstRunChanged)
    Q_PROPERTY(bool desktop READ desktop CONSTANT)
    Q_PROPERTY(bool applePlatform READ applePlatform CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    // The stored interface language's tag, "" while the language follows the device.
    Q_PROPERTY(QString selectedLocaleTag READ selectedLocaleTag NOTIFY selectedLocaleTagChanged)
    // The tags of the picker's entries, in order.
    Q_PROPERTY(QStringList localeTags READ localeTags CONSTANT)
    Q_PROPERTY(QString publisherUrl READ publisherUrl CONSTANT)
    Q_PROPERTY(QString publisherLabel READ publisherLabel CONSTANT)
    Q_PROPERTY(QString rightsLine READ rightsLine CONSTANT)
    Q_PROPERTY(QString termsUrl READ termsUrl CONSTANT)
    Q_PROPERTY(QString privacyUrl READ privacyUrl CONSTANT)
    // {name, license, text} of each piece of software inside the application.
    Q_PROPERTY(QVariantList bundledLicenses READ bundledLicenses CONSTANT)

  public:
    using Clock = std::function<QDate()>;

    // `host` stores the language and opens the about page's links (null, a view without
    // start-up: the language switches unstored, links do nothing, it is no first run).
    ShellBackend(TranslationSettings& translations, ShellHost* host, ToastController* toasts,
                 QObject* parent = nullptr);

    // QML's singleton: the engine's from its ServiceRegistry; C++ owns it.
    static ShellBackend* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }

    [[nodiscard]] bool firstRun() const;
    [[nodiscard]] bool desktop() const { return true; }
    [[nodiscard]] bool applePlatform() const { return false; }
    [[nodiscard]] QString appVersion() const;
    [[nodiscard]] QString selectedLocaleTag() const;
    [[nodiscard]] QStringList localeTags() const;
    [[nodiscard]] QString publisherUrl() const;
    [[nodiscard]] QString publisherLabel() const;
    // "© <year of the device clock> <publisher>"
    [[nodiscard]] QString rightsLine() const;
    [[nodiscard]] QString termsUrl() const;
    [[nodiscard]] QString privacyUrl() const;
    [[nodiscard]] static QVariantList bundledLicenses();

    // The position of `tag` in localeTags; -1 for an unknown tag.
    Q_INVOKABLE [[nodiscard]] int localeTagIndex(const QString& tag) const;
    // The short language mark of the picker ("EN", "ع", "日" …); "" for an unknown tag.
    Q_INVOKABLE [[nodiscard]] static QString localeBadge(const QString& tag);
    // The language's own name once its texts are loaded, else its tag.
    Q_INVOKABLE [[nodiscard]] QString ownLanguageName(const QString& tag) const;
    // The app icon asset for the screen's device pixel ratio (256, 512 or 1024 pixels).
    Q_INVOKABLE [[nodiscard]] static QString appIconSource(double devicePixelRatio);

    // Ends the first run: the welcome page's completion.
    Q_INVOKABLE void finishFirstRun();
    Q_INVOKABLE void quit();
    Q_INVOKABLE void openUrl(const QString& url);
    // The first-run picker: choosing the device's own language stores no language.
    // Failures are logged and shown as an error toast.
    Q_INVOKABLE void changeWelcomeLanguage(const QString& tag);
    // Loads the texts of every language so the picker can name each in its own language.
    Q_INVOKABLE void loadAllLanguageNames();

  signals:
    void firstRunChanged();
    void selectedLocaleTagChanged();

  private:
    TranslationSettings& m_translations;
    ShellHost* m_host;
    ToastController* m_toasts;
    Clock m_clock;
    std::function<void()> m_quit;
};

} // namespace lw

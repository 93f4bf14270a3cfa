// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

class AccountScreens;
struct BackendUser;

// The sign-in sheet: the choices it offers on this platform, the OAuth start in the
// browser, the hidden e-mail choice behind five quick taps on its header, and its
// closing once a sign-in has completed. The sheet closes itself through closeRequested.
class AuthSheetController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool allowGuest READ allowGuest WRITE setAllowGuest NOTIFY changed)
    // Bottom margin of the sheet's messages; negative: the default.
    Q_PROPERTY(double toastBottomMargin MEMBER m_toastBottomMargin NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool emailOptionVisible READ emailOptionVisible NOTIFY changed)
    // {key: "apple" | "google" | "email" | "guest", label, filled}, top to bottom.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

  public:
    static constexpr qint64 kTapWindowMs = 2000;
    static constexpr int kTapsToToggle = 5;

    // QML's: takes the account screens from its engine's ServiceRegistry once complete.
    explicit AuthSheetController(QObject* parent = nullptr);
    AuthSheetController(AccountScreens* screens, QObject* parent = nullptr);

    // Takes the account screens, before QML reads the properties that depend on them.
    void classBegin() override;
    void componentComplete() override {}
    ~AuthSheetController() override;

    [[nodiscard]] bool allowGuest() const { return m_allowGuest; }
    void setAllowGuest(bool allow);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool emailOptionVisible() const { return m_emailOptionVisible; }
    [[nodiscard]] QVariantList options() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;

    // The OAuth choices of a platform, in their order: Apple first on Apple's platforms,
    // offered on iOS, macOS, Android and Windows; Google everywhere.
    [[nodiscard]] static QStringList oauthProvidersFor(const QString& platform);

    // A choice of the sheet by its key.
    Q_INVOKABLE void choose(const QString& key);
    // A tap on the header (title and subtitle).
    Q_INVOKABLE void headerTapped();
    void headerTappedAt(qint64 nowMs);
    // The e-mail page closed: true after a sign-in, false after a sign-up that waits for
    // its confirmation, undefined when it was closed.
    Q_INVOKABLE void emailPageClosed(const QVariant& result);

    QCoro::Task<> continueWithProvider(QString provider);
    // The sign-in completed while this sheet is the top one: closes it once.
    void finishSheetSignIn(bool showWelcome);
    // "Signed in as …", with the hint to close the browser's page after a Google sign-in
    // on the desktop.
    [[nodiscard]] QString welcomeText(const std::optional<BackendUser>& user) const;

    // Asks the backend client to start the OAuth sign-in and opens its page; fails with
    // "Supabase is not configured." without a backend.
    static QCoro::Task<> startOAuthSignIn(AccountScreens* screens, QString provider);

  Q_SIGNALS:
    void changed();
    // "signedIn" or "guest".
    void closeRequested(const QString& result);
    void emailPageRequested();

  private:
    void setBusy(bool busy);
    void followSignIns();
    [[nodiscard]] bool isDesktop() const;

    AccountScreens* m_screens;
    bool m_allowGuest = false;
    double m_toastBottomMargin = -1;
    bool m_busy = false;
    bool m_emailOptionVisible = false;
    bool m_emailPageOpen = false;
    bool m_finished = false;
    int m_titleTapCount = 0;
    std::optional<qint64> m_lastTitleTap;
    QMetaObject::Connection m_authSubscription;
};

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

class AccountScreens;
class BackendAccess;
struct Session;

// The backend calls of the e-mail page; each fails with "Supabase is not configured."
// while the backend client is not initialised, and passes the client's failures on.
namespace emailauth {
// `backend` null: there is nothing to sign in to, which is thrown.
QCoro::Task<std::optional<Session>> signInWithPassword(BackendAccess* backend, QString email,
                                                       QString password);
QCoro::Task<std::optional<Session>> signUpWithPassword(BackendAccess* backend, QString email,
                                                       QString password);
QCoro::Task<> requestPasswordReset(BackendAccess* backend, QString email);
} // namespace emailauth

// The e-mail page's texts in the interface language, for its mode.
struct EmailAuthTexts {
    Q_GADGET
    QML_VALUE_TYPE(emailAuthTexts)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(QString emailLabel MEMBER emailLabel)
    Q_PROPERTY(QString passwordLabel MEMBER passwordLabel)
    Q_PROPERTY(QString submit MEMBER submit)
    Q_PROPERTY(QString forgot MEMBER forgot)
    Q_PROPERTY(QString switchMode MEMBER switchMode)
    Q_PROPERTY(QString show MEMBER show)
    Q_PROPERTY(QString hide MEMBER hide)

  public:
    QString title;
    QString hint;
    QString emailLabel;
    QString passwordLabel;
    QString submit;
    QString forgot;
    QString switchMode;
    QString show;
    QString hide;
};

// The e-mail page: sign in, create an account, or ask for a password-reset e-mail. It
// closes itself through closeRequested: true when the user is signed in, false when a
// new account waits for the confirmation of its address.
class EmailAuthController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
    Q_PROPERTY(bool createMode READ createMode NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool passwordVisible READ passwordVisible NOTIFY changed)
    Q_PROPERTY(lw::EmailAuthTexts texts READ texts NOTIFY changed)

  public:
    // QML's: takes the account screens from its engine's ServiceRegistry once complete.
    explicit EmailAuthController(QObject* parent = nullptr);
    EmailAuthController(AccountScreens* screens, QObject* parent = nullptr);

    // Takes the account screens, before QML reads the properties that depend on them.
    void classBegin() override;
    void componentComplete() override {}

    [[nodiscard]] bool createMode() const { return m_createMode; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool passwordVisible() const { return m_passwordVisible; }
    [[nodiscard]] EmailAuthTexts texts() const;
    void setFields(const QString& email, const QString& password);

    Q_INVOKABLE void submit();
    Q_INVOKABLE void sendPasswordReset();
    Q_INVOKABLE void toggleCreateMode();
    Q_INVOKABLE void togglePasswordVisible();

    QCoro::Task<> submitEmailAuth();
    QCoro::Task<> sendPasswordResetTask();

  Q_SIGNALS:
    void changed();
    void fieldsChanged();
    void closeRequested(const QVariant& result);

  private:
    void setBusy(bool busy);
    void showError(const std::exception& error);

    AccountScreens* m_screens;
    QString m_email;
    QString m_password;
    bool m_createMode = false;
    bool m_busy = false;
    bool m_passwordVisible = false;
};

} // namespace lw

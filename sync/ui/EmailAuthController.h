// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

class AccountScreens;
struct Session;

// The backend calls of the e-mail page; each fails with "Supabase is not configured."
// while the backend client is not initialised, and passes the client's failures on.
namespace emailauth {
QCoro::Task<std::optional<Session>> signInWithPassword(QString email, QString password);
QCoro::Task<std::optional<Session>> signUpWithPassword(QString email, QString password);
QCoro::Task<> requestPasswordReset(QString email);
} // namespace emailauth

// The e-mail page: sign in, create an account, or ask for a password-reset e-mail. It
// closes itself through closeRequested: true when the user is signed in, false when a
// new account waits for the confirmation of its address.
class EmailAuthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
    Q_PROPERTY(bool createMode READ createMode NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool passwordVisible READ passwordVisible NOTIFY changed)
    // title, hint, emailLabel, passwordLabel, submit, forgot, switchMode, show, hide
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

  public:
    explicit EmailAuthController(QObject* parent = nullptr);
    EmailAuthController(AccountScreens* screens, QObject* parent = nullptr);

    [[nodiscard]] bool createMode() const { return m_createMode; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool passwordVisible() const { return m_passwordVisible; }
    [[nodiscard]] QVariantMap texts() const;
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

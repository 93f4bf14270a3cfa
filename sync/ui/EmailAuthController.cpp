// SPDX-License-Identifier: MIT
#include "sync/ui/EmailAuthController.h"

#include "engine/Errors.h"
#include "engine/ServiceRegistry.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"
#include "sync/ui/AccountScreens.h"

#include <QPointer>
#include <QQmlEngine>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Runs the e-mail page's requests: sign-in, sign-up and password reset. QML calls submit() or
// sendPasswordReset(), whose coroutine checks the fields, asks the backend through the emailauth
// functions, and reports the outcome as a toast of the account screens; a finished sign-in or
// sign-up also emits closeRequested. Both coroutines share m_busy, so one request runs at a time.
// The account screens come from the constructor or from classBegin(); without them the backend
// counts as missing and no message can be shown.
const AppTranslations& emailTranslations() {
    return *TranslationSettings::instance().currentTranslations();
}

// A null backend, an uninitialised one and one without a client all end in the same AuthError. The
// callers are coroutines, so it reaches whoever awaits them and not the plain call.
BackendClient& requireBackend(const BackendAccess* backend) {
    BackendClient* client = backend && backend->isBackendInitialised() ? backend->client() : nullptr;
    if (!client)
        throw AuthError(u"Supabase is not configured."_s);
    return *client;
}

} // namespace

namespace emailauth {

// The result always holds a session, since a failure throws; the optional only gives it the same
// type as signUpWithPassword(), so that submitEmailAuth() can treat both alike.
QCoro::Task<std::optional<Session>> signInWithPassword(BackendAccess* backend, QString email,
                                                       QString password) {
    BackendClient& client = requireBackend(backend);
    Session session = co_await client.signInWithPassword(std::move(email), std::move(password));
    co_return std::optional<Session>(std::move(session));
}

// An empty result is no failure: the account exists but has to be confirmed before it gets a
// session.
QCoro::Task<std::optional<Session>> signUpWithPassword(BackendAccess* backend, QString email,
                                                       QString password) {
    BackendClient& client = requireBackend(backend);
    std::optional<Session> session = co_await client.signUp(std::move(email), std::move(password));
    co_return session;
}

QCoro::Task<> requestPasswordReset(BackendAccess* backend, QString email) {
    BackendClient& client = requireBackend(backend);
    co_await client.resetPasswordForEmail(std::move(email));
}

} // namespace emailauth

EmailAuthController::EmailAuthController(QObject* parent) : EmailAuthController(nullptr, parent) {}

// Looks the screens up only when the constructor got none. The constructor cannot do this itself,
// because QML ties the object to its engine only after constructing it.
void EmailAuthController::classBegin() {
    if (!m_screens)
        m_screens = ServiceRegistry::findFor<AccountScreens>(qmlEngine(this), u"The e-mail sign-in page"_s,
                                                             u"the account screens"_s);
}

EmailAuthController::EmailAuthController(AccountScreens* screens, QObject* parent)
    : QObject(parent), m_screens(screens) {
    // changed() is the notify signal of texts, so either signal makes QML read all the page's
    // texts again in the new language.
    TranslationSettings& translations = TranslationSettings::instance();
    connect(&translations, &TranslationSettings::localeChanged, this, &EmailAuthController::changed);
    connect(&translations, &TranslationSettings::translationsChanged, this, &EmailAuthController::changed);
}

EmailAuthTexts EmailAuthController::texts() const {
    const AppTranslations& t = emailTranslations();
    const QString action = t.text(m_createMode ? u"accountCreateAccount"_s : u"accountSignIn"_s);
    EmailAuthTexts texts;
    texts.title = action;
    texts.submit = action;
    texts.hint = t.text(u"accountEmailPageHint"_s);
    texts.emailLabel = t.text(u"accountEmailField"_s);
    texts.passwordLabel = t.text(u"accountPasswordField"_s);
    texts.forgot = t.text(u"accountForgotPassword"_s);
    // Names the other mode, the one a click leads to, while title and submit name the current one.
    texts.switchMode = t.text(m_createMode ? u"accountHaveAccount"_s : u"accountNoAccount"_s);
    texts.show = t.text(u"actionShow"_s);
    texts.hide = t.text(u"actionHide"_s);
    return texts;
}

// Emits even when both values stay the same.
void EmailAuthController::setFields(const QString& email, const QString& password) {
    m_email = email;
    m_password = password;
    Q_EMIT fieldsChanged();
}

void EmailAuthController::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

void EmailAuthController::toggleCreateMode() {
    m_createMode = !m_createMode;
    Q_EMIT changed();
}

void EmailAuthController::togglePasswordVisible() {
    m_passwordVisible = !m_passwordVisible;
    Q_EMIT changed();
}

void EmailAuthController::showError(const std::exception& error) {
    if (!m_screens)
        return;
    // An AuthError carries a message meant for the user; any other exception is put into words by
    // errorText().
    const auto* auth = dynamic_cast<const AuthError*>(&error);
    m_screens->showErrorToast(auth ? auth->message() : errorText(error), -1);
}

// The returned task is dropped: a QCoro task starts at once and runs on without its handle, and
// submitEmailAuth() catches the exceptions itself.
void EmailAuthController::submit() {
    submitEmailAuth();
}
void EmailAuthController::sendPasswordReset() {
    sendPasswordResetTask();
}

QCoro::Task<> EmailAuthController::submitEmailAuth() {
    // A second click, or a submit during a password reset, does nothing.
    if (m_busy)
        co_return;
    const QString email = m_email.trimmed();
    if (email.isEmpty()) {
        if (m_screens)
            m_screens->showErrorToast(emailTranslations().text(u"accountEnterEmail"_s), -1);
        co_return;
    }
    // Sent as typed: blanks may be part of a password.
    const QString password = m_password;
    // Only a truly empty password is refused; one of two blanks goes through.
    if (password.isEmpty()) {
        if (m_screens)
            m_screens->showErrorToast(emailTranslations().text(u"accountEnterPassword"_s), -1);
        co_return;
    }
    // The page can be destroyed during the wait, so after each co_await members are reached only
    // through this pointer.
    QPointer<EmailAuthController> self(this);
    AccountScreens* screens = m_screens;
    BackendAccess* backend = screens ? &screens->backend() : nullptr;
    // Read before the wait, so switching the mode meanwhile does not change which request is sent.
    const bool createMode = m_createMode;
    // Set after the field checks, whose early returns would otherwise leave the page busy.
    setBusy(true);
    try {
        std::optional<Session> session;
        if (createMode)
            session = co_await emailauth::signUpWithPassword(backend, email, password);
        else
            session = co_await emailauth::signInWithPassword(backend, email, password);
        // With the page gone the outcome is dropped, without toast or signal.
        if (self) {
            if (!session) {
                // The backend wants the address confirmed before the first sign-in.
                if (screens)
                    screens->showToast(emailTranslations().text(u"accountConfirmEmail"_s), -1);
                Q_EMIT self->closeRequested(false);
            } else {
                if (screens)
                    screens->showToast(
                        emailTranslations().format(u"accountSignedInAs"_s, {{u"account"_s, email}}), -1);
                Q_EMIT self->closeRequested(true);
            }
        }
    } catch (const std::exception& error) {
        if (self)
            self->showError(error);
    }
    // Asked again, because a receiver of closeRequested may have deleted the controller.
    if (self)
        self->setBusy(false);
}

QCoro::Task<> EmailAuthController::sendPasswordResetTask() {
    if (m_busy)
        co_return;
    const QString email = m_email.trimmed();
    if (email.isEmpty()) {
        if (m_screens)
            m_screens->showErrorToast(emailTranslations().text(u"accountEnterEmail"_s), -1);
        co_return;
    }
    QPointer<EmailAuthController> self(this);
    AccountScreens* screens = m_screens;
    BackendAccess* backend = screens ? &screens->backend() : nullptr;
    setBusy(true);
    try {
        co_await emailauth::requestPasswordReset(backend, email);
        // The page stays open after a reset, so that the user can sign in afterwards.
        if (self && screens)
            screens->showToast(emailTranslations().text(u"accountResetEmailSent"_s), -1);
    } catch (const std::exception& error) {
        if (self)
            self->showError(error);
    }
    if (self)
        self->setBusy(false);
}

} // namespace lw

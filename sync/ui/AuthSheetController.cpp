// SPDX-License-Identifier: MIT
#include "sync/ui/AuthSheetController.h"

#include "engine/Errors.h"
#include "engine/ServiceRegistry.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "sync/backend/AccountIdentity.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/BackendErrors.h"
#include "sync/ui/AccountScreens.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQmlEngine>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Drives the sign-in sheet: it offers the sign-in choices, starts the chosen one and asks the
// sheet to close with the outcome. A provider choice only opens the browser; the sign-in itself
// arrives later as the backend client's SignedIn event. The e-mail choice opens a page whose
// result comes back through emailPageClosed, and meanwhile the event is ignored. Both ways end in
// finishSheetSignIn, which acts once. Texts and options are worked out on each read, so changed()
// is emitted whenever something they depend on changes.
const AppTranslations& sheetTranslations() {
    return *TranslationSettings::instance().currentTranslations();
}

// Counts from the first call. Only differences between two results matter, and a change of the
// system's clock does not disturb them.
qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// The key is what choose() expects back when the option is picked.
QVariantMap option(const QString& key, const QString& label, bool filled) {
    return {{u"key"_s, key}, {u"label"_s, label}, {u"filled"_s, filled}};
}

} // namespace

// Leaves the screens unset; classBegin finds them once QML has created the object.
AuthSheetController::AuthSheetController(QObject* parent) : AuthSheetController(nullptr, parent) {}

void AuthSheetController::classBegin() {
    // Screens handed to the constructor win over the registry's.
    if (m_screens)
        return;
    m_screens = ServiceRegistry::findFor<AccountScreens>(qmlEngine(this), u"The sign-in sheet"_s,
                                                         u"the account screens"_s);
    // The constructor's call found no screens and connected nothing, so the subscription is made
    // here.
    followSignIns();
}

AuthSheetController::AuthSheetController(AccountScreens* screens, QObject* parent)
    : QObject(parent), m_screens(screens) {
    TranslationSettings& translations = TranslationSettings::instance();
    connect(&translations, &TranslationSettings::localeChanged, this, &AuthSheetController::changed);
    connect(&translations, &TranslationSettings::translationsChanged, this, &AuthSheetController::changed);
    followSignIns();
}

// A sign-in that completes elsewhere (the browser's callback link) closes the sheet too.
// Runs once the account screens are known: at construction when they are handed in, else
// when QML has made the sheet.
void AuthSheetController::followSignIns() {
    // Without a backend no event ever arrives.
    BackendClient* client = m_screens ? m_screens->backend().client() : nullptr;
    // An existing subscription is kept, so a repeated call does not connect the handler twice.
    if (!client || m_authSubscription)
        return;
    m_authSubscription =
        connect(client, &BackendClient::authEvent, this, [this](BackendClient::AuthEvent event) {
            // While the e-mail page lies above the sheet, its own result closes the sheet.
            if (event == BackendClient::AuthEvent::SignedIn && !m_emailPageOpen)
                finishSheetSignIn(true);
        });
}

AuthSheetController::~AuthSheetController() {
    disconnect(m_authSubscription);
}

void AuthSheetController::setAllowGuest(bool allow) {
    if (allow == m_allowGuest)
        return;
    m_allowGuest = allow;
    Q_EMIT changed();
}

void AuthSheetController::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

QString AuthSheetController::title() const {
    return sheetTranslations().text(u"accountSignInTitle"_s);
}
QString AuthSheetController::subtitle() const {
    return sheetTranslations().text(u"accountSignInSheetHint"_s);
}

// The list's order is the order in which the sheet offers the providers. A platform not named here
// gets Google alone.
QStringList AuthSheetController::oauthProvidersFor(const QString& platform) {
    if (platform == "macos"_L1 || platform == "ios"_L1)
        return {u"apple"_s, u"google"_s};
    if (platform == "windows"_L1 || platform == "android"_L1)
        return {u"google"_s, u"apple"_s};
    return {u"google"_s};
}

// Providers come first, then e-mail once the header taps have revealed it, then guest. Without
// screens the platform counts as Linux.
QVariantList AuthSheetController::options() const {
    QVariantList list;
    const QString platform = m_screens ? m_screens->platform() : u"linux"_s;
    for (const QString& provider : oauthProvidersFor(platform)) {
        list.append(option(provider,
                           sheetTranslations().text(provider == "apple"_L1 ? u"accountContinueWithApple"_s
                                                                           : u"accountContinueWithGoogle"_s),
                           true));
    }
    if (m_emailOptionVisible)
        list.append(option(u"email"_s, sheetTranslations().text(u"accountContinueWithEmail"_s), true));
    if (m_allowGuest)
        list.append(option(u"guest"_s, sheetTranslations().text(u"accountContinueWithoutAccount"_s), false));
    return list;
}

bool AuthSheetController::isDesktop() const {
    const QString platform = m_screens ? m_screens->platform() : u"linux"_s;
    return platform == "linux"_L1 || platform == "windows"_L1 || platform == "macos"_L1;
}

void AuthSheetController::choose(const QString& key) {
    if (key == "guest"_L1) {
        if (!m_busy)
            Q_EMIT closeRequested(u"guest"_s);
        return;
    }
    if (m_busy)
        return;
    if (key == "email"_L1) {
        // Set before the signal, so a SignedIn event that arrives while the page opens is already
        // left to the page's result.
        m_emailPageOpen = true;
        Q_EMIT emailPageRequested();
    } else if (key == "apple"_L1 || key == "google"_L1) {
        // The task is not awaited here; continueWithProvider reports failures itself as toasts.
        continueWithProvider(key);
    }
}

QCoro::Task<> AuthSheetController::startOAuthSignIn(AccountScreens* screens, QString provider) {
    const BackendAccess* backend = screens ? &screens->backend() : nullptr;
    BackendClient* client = backend && backend->isBackendInitialised() ? backend->client() : nullptr;
    // Covers missing screens, a backend that is not initialised and a missing client alike;
    // continueWithProvider shows the message.
    if (!client)
        throw AuthError(u"Supabase is not configured."_s);
    const QString address = client->oauthSignInUrl(provider).toString(QUrl::FullyEncoded);
    // Whether a browser came up is not reported: the sign-in completes by its link.
    if (screens)
        co_await screens->openInBrowser(address);
}

QCoro::Task<> AuthSheetController::continueWithProvider(QString provider) {
    // The sheet can be destroyed while the browser is being opened. What is needed after the wait
    // is therefore copied first, and self is checked before the sheet or the screens are used
    // again.
    QPointer<AuthSheetController> self(this);
    AccountScreens* screens = m_screens;
    const double margin = m_toastBottomMargin;
    setBusy(true);
    try {
        co_await startOAuthSignIn(screens, provider);
    } catch (const AuthError& error) {
        if (self && screens)
            screens->showErrorToast(error.message(), margin);
    } catch (const std::exception& error) {
        if (self && screens)
            screens->showErrorToast(errorText(error), margin);
    }
    // Busy ends when the attempt to open the browser ends, not when the user has signed in, so
    // another option can be chosen if the browser page is abandoned.
    if (self)
        self->setBusy(false);
}

void AuthSheetController::emailPageClosed(const QVariant& result) {
    m_emailPageOpen = false;
    // Only a boolean true counts as signed in. With any other result the sheet stays open, and
    // later SignedIn events close it again.
    if (result.typeId() == QMetaType::Bool && result.toBool())
        finishSheetSignIn(false);
}

void AuthSheetController::finishSheetSignIn(bool showWelcome) {
    if (m_finished)
        return;
    // Set before the toast and the signal, so a call made from within their handlers returns at
    // once and the sheet is asked to close only once.
    m_finished = true;
    if (showWelcome && m_screens)
        m_screens->showToast(welcomeText(m_screens->backend().currentUser()), m_toastBottomMargin);
    Q_EMIT closeRequested(u"signedIn"_s);
    // On a desktop the browser may still cover the application after the sign-in.
    if (isDesktop() && m_screens)
        m_screens->showWindowSoon();
}

QString AuthSheetController::welcomeText(const std::optional<BackendUser>& user) const {
    const std::optional<QString> provider = authProviderOf(user);
    const std::optional<QString> label =
        accountLabel(user, sheetTranslations().text(u"accountAppleAccount"_s));
    // The hint to close the web page is for Google on a desktop. There an account with a label
    // gets accountSignedInAsCloseWebPage, and one without gets accountSignedInWebAuth.
    const bool closeHint = isDesktop() && provider == u"google"_s;
    if (label && !label->isEmpty()) {
        return sheetTranslations().format(closeHint ? u"accountSignedInAsCloseWebPage"_s
                                                    : u"accountSignedInAs"_s,
                                          {{u"account"_s, *label}});
    }
    return sheetTranslations().text(closeHint ? u"accountSignedInWebAuth"_s : u"accountSignedIn"_s);
}

void AuthSheetController::headerTapped() {
    headerTappedAt(monotonicMs());
}

// The gap is measured from the previous tap, not the first, so a slow series counts as long as no
// single pause exceeds kTapWindowMs; a pause of exactly that length still counts. A longer one
// makes this tap number one.
void AuthSheetController::headerTappedAt(qint64 nowMs) {
    if (!m_lastTitleTap || nowMs - *m_lastTitleTap > kTapWindowMs)
        m_titleTapCount = 0;
    m_lastTitleTap = nowMs;
    ++m_titleTapCount;
    if (m_titleTapCount >= kTapsToToggle) {
        m_emailOptionVisible = !m_emailOptionVisible;
        // Starts over, so switching the e-mail option back takes a full new series of taps.
        m_titleTapCount = 0;
        m_lastTitleTap.reset();
        Q_EMIT changed();
    }
}

} // namespace lw

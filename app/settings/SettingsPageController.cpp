// SPDX-License-Identifier: MIT
#include "app/settings/SettingsPageController.h"

#include "app/desktop/HotkeyHelper.h"
#include "app/desktop/HotkeyRecorder.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/settings/AccentColorDialogController.h"
#include "app/settings/LanguageDialogController.h"
#include "app/settings/LocalDataDeletion.h"
#include "app/settings/SettingsPageServices.h"
#include "app/settings/SettingsRows.h"
#include "engine/Errors.h"
#include "engine/ServiceRegistry.h"
#include "engine/log/Logger.h"
#include "engine/platform/Keyboard.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationFileExport.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/CommonTexts.h"
#include "i18n/sections/ErrorTexts.h"
#include "i18n/sections/SettingsTexts.h"
#include "library/AccountActions.h"
#include "library/HomeServices.h"
#include "library/UiTask.h"
#include "sync/backend/BackendErrors.h"
#include "sync/service/OnlineDataDeletion.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QQmlEngine>

#include <stdexcept>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the settings page: calls from the view become tasks that store settings, sync, sign out
// or delete data, and their effects come back as rebuilt rows. attach() binds the context and
// joins the settings, account, translation, keyboard and hotkey signals into the single signal
// `changed`, which updates the section model. Until it has run, the calls that change settings do
// nothing and the value getters return defaults. Tasks can outlast the page, so they keep the
// context in a local and test a QPointer after waiting. Sign-out and deletion ask the user through
// the requests object and stop without one.
const Logger kLog{u"SettingsSliverList"_s};

// Mirrors themeMode(), so the two mappings must change together: 0 is system, 1 light, 2 dark.
// Another index, such as 3, gives nothing, and chooseThemeMode() then stores nothing.
std::optional<ThemeMode> themeModeOfIndex(int index) {
    switch (index) {
    case 0:
        return ThemeMode::System;
    case 1:
        return ThemeMode::Light;
    case 2:
        return ThemeMode::Dark;
    default:
        return std::nullopt;
    }
}

} // namespace

SettingsPageController::SettingsPageController(QObject* parent)
    : QObject(parent), m_sectionModel(new SettingsSectionModel(this)) {}

SettingsPageController::SettingsPageController(SettingsPageContext& context, QObject* parent)
    : SettingsPageController(parent) {
    attach(context);
}

// QML calls this before it sets the object's properties, so the context is in place when the first
// bindings read the getters. Without a context the page stays unattached and the null checks in
// those getters apply.
void SettingsPageController::classBegin() {
    if (SettingsPageContext* context = ServiceRegistry::findFor<SettingsPageContext>(
            qmlEngine(this), u"The settings page"_s, u"its context"_s))
        attach(*context);
}

// Must run only once for a controller: a second call would make another pair of dialogs and
// connect the signals again, so each change would rebuild the rows twice.
void SettingsPageController::attach(SettingsPageContext& context) {
    m_context = &context;
    m_accentDialog = new AccentColorDialogController(context, this);
    m_languageDialog = new LanguageDialogController(context, this);
    m_spin.setSingleShot(true);
    // Every rebuild goes to the model as keyed changes (declared first: it runs before
    // the view's own bindings on `changed`).
    connect(this, &SettingsPageController::changed, this, [this] { m_sectionModel->apply(sections()); });
    m_spin.setInterval(kSyncSpinMs);
    // syncNowFromSettings() emits `changed` when it starts this timer and the timeout emits it
    // again, so the rows are rebuilt at both ends of the spin.
    connect(&m_spin, &QTimer::timeout, this, &SettingsPageController::changed);
    connect(&context.settings, &SettingsNotifier::changed, this, &SettingsPageController::changed);
    connect(&context.account, &SettingsAccount::changed, this, &SettingsPageController::changed);
    connect(&context.translations, &TranslationSettings::localeChanged, this,
            &SettingsPageController::changed);
    connect(&context.translations, &TranslationSettings::translationsChanged, this,
            &SettingsPageController::changed);
    // The hotkey's caps name its key as the keyboard layout in effect does.
    connect(&Keyboard::of(nullptr), &Keyboard::layoutChanged, this, &SettingsPageController::changed);
    if (context.hotkeys)
        connect(context.hotkeys, &HotkeyHelper::desktopTriggerChanged, this,
                &SettingsPageController::changed);
    // Nothing has emitted `changed` yet, so the model gets its first rows directly.
    m_sectionModel->apply(sections());
    // The dialogs show what the page shows; the languages' names loaded rename the row too.
    connect(this, &SettingsPageController::changed, m_accentDialog, &AccentColorDialogController::changed);
    connect(this, &SettingsPageController::changed, m_languageDialog, &LanguageDialogController::changed);
    // This leads back through the page's `changed` to the dialog's own `changed`. It ends there,
    // because the dialog's `changed` is not connected to the page; connecting it would make a
    // loop.
    connect(m_languageDialog, &LanguageDialogController::namesLoaded, this, &SettingsPageController::changed);
    connect(m_languageDialog, &LanguageDialogController::done, this,
            &SettingsPageController::languageDialogDone);
}

SettingsPageController::~SettingsPageController() = default;

// Needs an attached context, as do tr() and start(); the public calls test m_context before they
// get here.
const SettingsState& SettingsPageController::state() const {
    return m_context->settings.state();
}

const AppTranslations& SettingsPageController::tr() const {
    // The settings keep every loaded root for the process.
    return *m_context->translations.currentTranslations();
}

void SettingsPageController::setRequests(SettingsRequests* requests) {
    if (m_requests == requests)
        return;
    m_requests = requests;
    Q_EMIT requestsChanged();
}

// Signals through the general `changed`, so the sections are built again with the new value.
void SettingsPageController::setDataTransfer(bool available) {
    if (available == m_dataTransfer)
        return;
    m_dataTransfer = available;
    Q_EMIT changed();
}

int SettingsPageController::themeMode() const {
    if (!m_context)
        return 0;
    switch (state().themeMode) {
    case ThemeMode::Light:
        return 1;
    case ThemeMode::Dark:
        return 2;
    case ThemeMode::System:
        break;
    }
    return 0;
}

bool SettingsPageController::windowOnRight() const {
    if (!m_context)
        return false;
    return state().windowOnRight;
}

QColor SettingsPageController::accentColor() const {
    if (!m_context)
        return {};
    // m_accentDialog is made in attach() along with m_context, so the one check above covers both.
    return QColor::fromRgba(m_accentDialog->colorInEffect());
}

QString SettingsPageController::hotkeyText() const {
    if (!m_context)
        return {};
    // The stored text is parsed and encoded again, so the result has encodeHotkey()'s form however
    // the setting was written.
    return HotkeyHelper::encodeHotkey(
        HotkeyHelper::parseHotkey(state().showHideHotkey, HotkeyHelper::defaultToggleHotkey()));
}

QStringList SettingsPageController::hotkeyCaps() const {
    if (!m_context)
        return {};
    // Where the desktop decides the trigger (the user may have rebound it there), the
    // tile shows the desktop's own description: split into caps when it reads as keys
    // joined by "+", as one cap otherwise.
    if (const QString trigger = m_context->hotkeys ? m_context->hotkeys->desktopTrigger() : QString();
        !trigger.isEmpty()) {
        // "Ctrl+Alt+P" becomes three caps. "Press Ctrl+P" has a space and stays one cap. "Ctrl++"
        // ends in "+", where splitting would lose the plus key, so it stays whole too.
        const bool keys = !trigger.contains(u' ') && !trigger.startsWith(u'+') && !trigger.endsWith(u'+');
        return keys ? trigger.split(u'+', Qt::SkipEmptyParts) : QStringList{trigger};
    }
    return HotkeyRecorder::keyCapsOf(
        HotkeyHelper::parseHotkey(state().showHideHotkey, HotkeyHelper::defaultToggleHotkey()));
}

void SettingsPageController::start(QCoro::Task<> task) {
    runUiTask(this, kLog, m_context->messages, std::move(task));
}

// Remembers the value a row is moving to while its store runs, so that rowValue() can show it at
// once. Stores of one row may overlap: switching on and quickly off again counts underWay to 2 and
// keeps "off". When the first store ends the count is 1 and "off" still shows; when the second
// ends it is 0, the entry goes and the row shows the current setting again.
QCoro::Task<> SettingsPageController::storeRow(QString key, QVariant value, QCoro::Task<> store) {
    // This reference is used only before the co_await. Settle looks the entry up again by key,
    // since other rows may have been added or removed in the meantime.
    RowStore& entry = m_rowStores[key];
    entry.value = std::move(value);
    ++entry.underWay;
    // Counted down however the store ends.
    struct Settle {
        // The task may end after the page is destroyed, and the map goes with the page.
        QPointer<SettingsPageController> page;
        QString key;
        ~Settle() {
            if (!page)
                return;
            const auto it = page->m_rowStores.find(key);
            if (it != page->m_rowStores.end() && --it->underWay == 0)
                page->m_rowStores.erase(it);
        }
    } settle{this, key};
    co_await std::move(store);
}

// A value still being stored wins over `current`; without one, `current` is returned unchanged.
QVariant SettingsPageController::rowValue(const QString& key, const QVariant& current) const {
    const auto it = m_rowStores.constFind(key);
    return it == m_rowStores.cend() ? current : it->value;
}

void SettingsPageController::setSwitch(const QString& key, bool value) {
    if (!m_context)
        return;
    // An unknown key, or a row without this handler, is ignored.
    if (const SettingsRowDescription* row = rowOf(key); row && row->moved)
        row->moved(*this, *row, value);
}

void SettingsPageController::activate(const QString& key) {
    if (!m_context)
        return;
    if (const SettingsRowDescription* row = rowOf(key); row && row->activate)
        row->activate(*this, *row);
}

// A row without a setter is taken for the autostart switch, which must reach the platform as well
// as the settings. A new switch row that stores through here therefore has to name its setter, or
// it would toggle autostart.
void SettingsPageController::storeSwitch(const SettingsRowDescription& row, bool value) {
    QCoro::Task<> store = row.store ? (m_context->settings.*row.store)(value) : autostartToggled(value);
    start(storeRow(row.key, value, std::move(store)));
}

void SettingsPageController::accountRowTapped() {
    if (m_context->account.syncStatus().signedIn)
        start(signOutFromSettings());
    else
        start([](SettingsPageController* self) -> QCoro::Task<> {
            // Only the sign-in sheet matters here, so the result is dropped; the wrapper also
            // turns the Task<bool> into the Task<> that start() takes. Without a backend the tap
            // does nothing.
            co_await self->requireSignedInForSync();
        }(this));
}

QUrl SettingsPageController::feedbackUrl() const {
    // The App Store page on Apple's platforms, the Google Play page everywhere else.
    return QUrl(m_context->platform.isApplePlatform() ? QStringLiteral(LW_APP_STORE_URL)
                                                      : QStringLiteral(LW_GOOGLE_PLAY_URL));
}

QCoro::Task<> SettingsPageController::openPage(QUrl url) {
    // Whether the page could be opened is not shown.
    co_await m_context->platform.openUrl(std::move(url));
}

void SettingsPageController::chooseThemeMode(int mode) {
    if (!m_context)
        return;
    if (const std::optional<ThemeMode> chosen = themeModeOfIndex(mode))
        start(themeModeChosen(*chosen));
}

void SettingsPageController::chooseWindowSide(bool right) {
    if (!m_context)
        return;
    start(storeRow(kPositionRowKey, right, m_context->settings.setWindowOnRight(right)));
}

void SettingsPageController::applyRecordedHotkey(const QString& storedText) {
    if (!m_context)
        return;
    // An empty text leaves the stored hotkey as it is.
    if (storedText.isEmpty())
        return;
    const HotKeyCombination hotkey =
        HotkeyHelper::parseHotkey(storedText, HotkeyHelper::defaultToggleHotkey());
    QPointer<SettingsPageController> self(this);
    // The setter gets a way to ask whether the page still exists. The lambda holds the QPointer
    // and not `this`, so it can be called after the page is gone.
    start(m_context->settings.setShowHideHotkey(hotkey, [self] { return !self.isNull(); }));
}

QCoro::Task<> SettingsPageController::themeModeChosen(ThemeMode mode) {
    co_await storeRow(kThemeRowKey, int(mode), m_context->settings.setThemeMode(mode));
}

// Stores the setting first and then applies it to the platform, so a store that throws leaves the
// platform untouched. If the platform reports failure, the user sees an error and the stored
// setting keeps the new value.
QCoro::Task<> SettingsPageController::autostartToggled(bool value) {
    QPointer<SettingsPageController> self(this);
    SettingsPageContext* context = m_context;
    co_await context->settings.setAutostart(value);
    const bool ok = co_await context->platform.applyAutostart(value);
    if (!ok && self)
        context->messages.showErrorToast(self->tr().error().startupUpdateFailed());
}

QCoro::Task<> SettingsPageController::openSampleLibrary() {
    if (!m_requests)
        co_return;
    QPointer<SettingsPageController> self(this);
    const bool added = co_await m_requests->openSampleLibrary();
    if (added && self)
        Q_EMIT self->showPromptsRequested();
}

// --- account, sync and deletion ---

void SettingsPageController::avatarFailed(const QString& url) {
    // Each address counts once, so repeated reports of the same broken picture do not rebuild the
    // page again.
    if (m_failedAvatars.contains(url))
        return;
    m_failedAvatars.insert(url);
    Q_EMIT changed();
}

QString SettingsPageController::identityLabel() const {
    return accountLabel(accountNameOf(m_context->account.currentUser()), tr().text(u"accountAppleAccount"_s));
}

// Gives true only if the user was already signed in when asked. After showing the sheet it gives
// false even if the sign-in succeeded, so the user has to start the sync again. The page itself is
// not touched after the wait, only the account.
QCoro::Task<bool> SettingsPageController::requireSignedInForSync() {
    SettingsAccount* account = &m_context->account;
    const SyncStatusView status = account->syncStatus();
    if (!status.configured)
        co_return false;
    if (!status.signedIn) {
        co_await account->showAuthSheet();
        co_return false;
    }
    co_return account->currentUser().has_value();
}

QCoro::Task<> SettingsPageController::syncNowFromSettings() {
    QPointer<SettingsPageController> self(this);
    SettingsPageContext* context = m_context;
    const bool allowed = co_await requireSignedInForSync();
    if (!allowed || !self)
        co_return;
    // The spin lasts its fixed interval however long the sync takes, and starts only once the sync
    // is allowed.
    m_spin.start();
    Q_EMIT changed();
    co_await syncNowAndReport(self.data(), accountSync(), context->messages, accountTexts());
}

// Built outside the coroutine that runs them: GCC 12 mishandles capturing lambdas created
// inside one.
SignOutSteps SettingsPageController::signOutSteps() {
    // The account steps capture only the account, which belongs to the context and not to the
    // page. The confirmation, text and label steps capture the page and need it alive. The
    // confirmation also needs m_requests, which signOutFromSettings() checks before it builds the
    // steps.
    SettingsAccount& account = m_context->account;
    return SignOutSteps{[&account] { return account.uploadBeforeSignOut(); },
                        [this](QString title, QString message) {
                            return m_requests->confirm(std::move(title), std::move(message));
                        },
                        [&account] { return account.signOutNow(); }, accountTexts(),
                        [this] { return identityLabel(); }};
}

// Returns a function and not the texts, so they are looked up when a message is shown and follow a
// language change made during the task. It may be called only while the page lives.
std::function<const AccountTexts&()> SettingsPageController::accountTexts() {
    return [this]() -> const AccountTexts& { return tr().account(); };
}

std::function<QCoro::Task<bool>()> SettingsPageController::accountSync() {
    SettingsAccount& account = m_context->account;
    return [&account] { return account.syncNow(); };
}

QCoro::Task<> SettingsPageController::signOutFromSettings() {
    if (!m_requests)
        co_return;
    QPointer<SettingsPageController> self(this);
    SettingsPageContext* context = m_context;
    co_await signOutAndReport(self.data(), signOutSteps(), context->messages);
}

// Chooses between two paths. The local one runs without a backend, or when a signed-out user picks
// data only. The online one takes the rest: deleting the account, or deleting data while signed
// in. Each path asks for its own confirmation before it deletes.
QCoro::Task<> SettingsPageController::deleteAllData() {
    if (!m_requests)
        co_return;
    // Without a backend there is no account to delete and no sign-in to offer: the
    // device's own data is all that can go.
    if (!m_context->account.syncStatus().configured) {
        co_await deleteLocalBranch();
        co_return;
    }
    QPointer<SettingsPageController> self(this);
    const bool hasUser = m_context->account.currentUser().has_value();
    const std::optional<DeleteDataAction> choice = co_await m_requests->chooseDeleteData(hasUser);
    if (!choice || !self)
        co_return;
    // Asked again because the user may have signed in or out while the choice was open; hasUser
    // only told the dialog what to offer.
    const bool signedIn = m_context->account.currentUser().has_value();
    if (*choice == DeleteDataAction::DataOnly && !signedIn)
        co_await deleteLocalBranch();
    else
        co_await deleteOnlineBranch(*choice);
}

QCoro::Task<> SettingsPageController::deleteLocalBranch() {
    QPointer<SettingsPageController> self(this);
    SettingsPageContext* context = m_context;
    // Used only before the wait. The messages afterwards call tr() again, since the language may
    // have changed by then.
    const AccountTexts& texts = tr().account();
    QString title = texts.deleteDataConfirm();
    QString message = texts.deleteDataWarning();
    const bool confirmed = co_await m_requests->confirm(std::move(title), std::move(message));
    if (!confirmed || !self)
        co_return;
    // A failure can leave part of the work done: deleteLocalData() commits the removal of the
    // database rows before it removes the preference keys.
    try {
        co_await context->localData.deleteLocalData();
    } catch (const std::exception& e) {
        kLog.warning(u"Delete local data action failed."_s, errorText(e));
        if (self)
            context->messages.showErrorToast(self->tr().account().deleteLocalFailed());
        co_return;
    }
    if (!self)
        co_return;
    context->messages.showToast(tr().account().localDataDeleted());
    Q_EMIT showPromptsRequested();
}

QCoro::Task<> SettingsPageController::deleteOnlineBranch(DeleteDataAction choice) {
    QPointer<SettingsPageController> self(this);
    SettingsPageContext* context = m_context;
    SettingsAccount& account = context->account;
    // The deletion needs a session, so a signed-out user is offered the sheet first. Closing it
    // without signing in leaves no user, and the checks below end the task without a message.
    if (!account.currentUser())
        co_await account.showAuthSheet();
    if (!self)
        co_return;
    const std::optional<AccountUser> user = account.currentUser();
    if (!user)
        co_return;
    const QString identity = identityLabel();
    const AccountTexts& texts = tr().account();
    const bool deleteAccount = choice == DeleteDataAction::Account;
    QString title = deleteAccount ? texts.deleteAccountFor(identity) : texts.deleteDataFor(identity);
    QString message = deleteAccount ? texts.deleteAccountWarning() : texts.deleteDataWarning();
    const bool confirmed = co_await m_requests->confirm(std::move(title), std::move(message));
    if (!confirmed || !self)
        co_return;
    // The logs name the user by id, never by e-mail address.
    const QString logged = u"action="_s + deleteDataActionText(choice) + u" user="_s + user->id;
    // Read before the deletion, so the decision below does not depend on what the deletion does to
    // the sync state.
    const bool syncWasEnabled = account.syncStatus().enabled;
    kLog.info(u"Starting delete online action. "_s + logged);
    // C++ does not allow co_await inside a catch block, and the sign-in sheet has to be awaited
    // after a failure. The handler therefore only records what happened, and the toast and the
    // sheet follow after it.
    std::optional<QString> failure;
    bool failed = false;
    bool authFailure = false;
    try {
        co_await account.deleteOnlineData(deleteAccount);
        // With sync off, the device user's data is deleted too, but only after the online deletion
        // has succeeded: if that throws, this step is skipped and the local data stays.
        if (!syncWasEnabled)
            co_await context->localData.deleteLocalData();
        kLog.info(u"Delete online action completed. "_s + logged);
    } catch (const std::exception& e) {
        kLog.warning(u"Delete online action failed. "_s + logged, errorText(e));
        // Worked out here because the exception exists only inside the handler. An empty result
        // makes the toast below use the general text for the account or for the data.
        failure = OnlineDataDeletion::failureMessage(e);
        authFailure = dynamic_cast<const AuthError*>(&e) != nullptr;
        failed = true;
    }
    if (failed) {
        if (self) {
            const AccountTexts& shown = self->tr().account();
            context->messages.showErrorToast(
                failure.value_or(deleteAccount ? shown.deleteAccountFailed() : shown.deleteOnlineFailed()));
        }
        // A missing or expired session: the user signs in and tries again.
        if (authFailure && self)
            co_await account.showAuthSheet();
        // The deletion is not repeated after a new sign-in; the user has to start it again from
        // the page.
        co_return;
    }
    // If the page has gone, the deletion still stands and only the message and the move to the
    // prompts are left out.
    if (!self)
        co_return;
    context->messages.showToast(deleteAccount ? tr().account().accountDeleted()
                                              : tr().account().allDataDeleted());
    Q_EMIT showPromptsRequested();
}

} // namespace lw

// SPDX-License-Identifier: MIT
#include "app/settings/AppSettingsPlatform.h"

#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/desktop/AutoStartHelper.h"
#include "app/desktop/PlatformCheck.h"
#include "app/window/ExternalOpener.h"
#include "app/window/WindowService.h"
#include "controls/ToastController.h"
#include "data/state/PromptUiPreferences.h"
#include "engine/DetachedTask.h"
#include "engine/log/Logger.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "sync/backend/AccountIdentity.h"
#include "sync/backend/BackendAccess.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/AccountSwitch.h"
#include "sync/service/OnlineDataDeletion.h"
#include "sync/service/SyncProvider.h"
#include "sync/ui/AccountSignOut.h"
#include "sync/ui/AuthSheets.h"

#include <QPointer>
#include <QTimer>

#include <QCoreApplication>

#include <stdexcept>

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Connects the settings and account pages to the desktop services, the sync backend and the toast
// layer. AppSettingsPlatform answers questions about the platform and passes actions to its
// helpers, SyncSettingsAccount turns sync state and backend user into plain structs and runs
// sign-out and deletion, and AppAccountScreens shows messages, opens the browser and brings the
// window back. The autostart helper, opener, sheets and window may be absent: the action then
// answers false, does nothing or, for the save path, throws. Signing out takes two calls,
// uploadBeforeSignOut() and then signOutNow().
bool AppSettingsPlatform::isDesktop() const {
    return lw::isDesktop();
}

bool AppSettingsPlatform::isApplePlatform() const {
    return isPlatformIn({TargetPlatform::MacOS, TargetPlatform::IOS});
}

std::optional<quint32> AppSettingsPlatform::systemAccentColor() const {
    return m_container.read(accentColorProvider);
}

QString AppSettingsPlatform::appVersion() const {
    return QCoreApplication::applicationVersion();
}

QCoro::Task<bool> AppSettingsPlatform::applyAutostart(bool enable) {
    // A missing helper and a change that did not succeed both answer false, so the caller cannot
    // tell them apart.
    if (!m_autostart)
        co_return false;
    const bool ok = co_await m_autostart->applyAutostart(enable);
    co_return ok;
}

// The URL is taken by value so that the coroutine's frame owns it; a reference could dangle if the
// task were suspended past the caller's expression.
QCoro::Task<bool> AppSettingsPlatform::openUrl(QUrl url) {
    if (!m_opener)
        co_return false;
    const QString address = url.toString();
    const bool opened = co_await m_opener->openUrl(address);
    co_return opened;
}

QCoro::Task<std::optional<QString>> AppSettingsPlatform::chooseSavePath(QString suggestedName) {
    // Thrown inside a coroutine, this reaches the caller at its co_await and not at the call. It
    // keeps a missing panel distinct from an empty path, which is passed on as the opener returned
    // it.
    if (!m_opener)
        throw std::runtime_error("No save panel on this platform");
    QVariantMap arguments{{QStringLiteral("suggestedName"), suggestedName}};
    std::optional<QString> path = co_await m_opener->showSavePanel(std::move(arguments));
    co_return path;
}

namespace {

// The sync service's steps around the online deletion: the connection stops (and its
// connector goes) meanwhile, and comes back while sync is still enabled afterwards.
OnlineDataDeletion::Steps deletionSteps(AccountPowerSyncService* service, StatePreferences* preferences) {
    // The steps hold bare pointers, so the service and the preferences must outlive them, and with
    // them the SyncSettingsAccount that owns the deletion.
    OnlineDataDeletion::Steps steps;
    steps.stopSync = [service] { return service->stopSync(); };
    steps.connectIfPossible = [service] { return service->connectIfPossible(); };
    steps.clearPromptUiPreferences = [preferences] {
        return promptui::clearPromptUiPreferences(*preferences);
    };
    return steps;
}

} // namespace

// `sheets` may be null. The deletion is built from the constructor's arguments and not from
// members, so it does not depend on the order in which the members are initialised.
SyncSettingsAccount::SyncSettingsAccount(SyncProvider& sync, StatePreferences& preferences,
                                         AuthSheets* sheets, QObject* parent)
    : SettingsAccount(parent), m_sync(sync), m_sheets(sheets),
      m_deletion(std::make_unique<OnlineDataDeletion>(sync.service(), sync.service().backend(),
                                                      deletionSteps(&sync.service(), &preferences))) {
    // Each change of the sync state is passed on as changed(), the cue to read the status afresh;
    // syncStatus() returns a copy that does not update itself.
    connect(&sync, &SyncProvider::stateChanged, this, &SettingsAccount::changed);
}

SyncSettingsAccount::~SyncSettingsAccount() = default;

SyncStatusView SyncSettingsAccount::syncStatus() const {
    const SyncState& state = m_sync.state();
    SyncStatusView view;
    view.configured = state.configured;
    view.signedIn = state.signedIn;
    view.enabled = state.enabled;
    view.connecting = state.status.connecting;
    view.downloading = state.status.downloading;
    view.uploading = state.status.uploading;
    // Only the presence of an error is passed on, not its content.
    view.uploadError = state.status.uploadError.has_value();
    view.downloadError = state.status.downloadError.has_value();
    return view;
}

std::optional<AccountUser> SyncSettingsAccount::currentUser() const {
    const std::optional<BackendUser> user = m_sync.service().backend().currentUser();
    if (!user)
        return std::nullopt;
    AccountUser shown;
    shown.id = user->id();
    // A detail the user lacks becomes an empty string, so a user without an email still gives an
    // AccountUser; nullopt is kept for nobody being signed in.
    shown.email = user->email().value_or(QString());
    shown.provider = authProviderOf(user).value_or(QString());
    shown.displayName = displayNameFromMetadata(user).value_or(QString());
    shown.applePrivateRelay = isApplePrivateRelayUser(user);
    shown.avatarUrl = accountAvatarUrl(true, user).value_or(QString());
    return shown;
}

QCoro::Task<> SyncSettingsAccount::showAuthSheet() {
    // Without sheets the task finishes at once. The sheet's answer is dropped, so whether someone
    // signed in has to be read from currentUser() afterwards.
    if (m_sheets)
        co_await m_sheets->show();
}

QCoro::Task<bool> SyncSettingsAccount::syncNow() {
    const bool synced = co_await m_sync.syncNow();
    co_return synced;
}

QCoro::Task<qint64> SyncSettingsAccount::uploadBeforeSignOut() {
    // Queued changes get a bounded chance to reach the account while the session still
    // exists; what stays queued is staged with the account's rows.
    const qint64 left = co_await m_sync.service().accountSwitch().beforeSignOut();
    co_return left;
}

QCoro::Task<> SyncSettingsAccount::signOutNow() {
    // Uploads nothing itself: changes still queued get their chance only if uploadBeforeSignOut()
    // was awaited first.
    co_await signOutOfThisDevice(m_sync.service().backend());
}

QCoro::Task<> SyncSettingsAccount::deleteOnlineData(bool account) {
    // Uses the one deletion built in the constructor, and with it the steps that stop sync,
    // reconnect and clear the prompt preferences.
    co_await m_deletion->deleteOnlineData(account);
}

QCoro::Task<> SyncSettingsAccount::clearSyncedCacheUnlessSyncing() {
    co_await m_sync.clearLocalSyncedCache();
}

void AppAccountScreens::showToast(const QString& text, double bottomMargin) {
    // The controller is looked up for each message, and a message is dropped while there is none.
    // The two arguments between text and margin are left empty.
    if (ToastController* toasts = ToastController::instance())
        toasts->show(text, {}, {}, bottomMargin);
}

void AppAccountScreens::showErrorToast(const QString& text, double bottomMargin) {
    if (ToastController* toasts = ToastController::instance())
        toasts->showError(text, {}, {}, bottomMargin);
}

QCoro::Task<bool> AppAccountScreens::openInBrowser(QString address) {
    if (!m_opener)
        co_return false;
    const bool opened = co_await m_opener->openUrl(address);
    co_return opened;
}

void AppAccountScreens::showWindowSoon() {
    if (!m_window)
        return;
    // The window service is the timer's context, so nothing fires once it is destroyed. The lambda
    // captures only the window, so the second's wait may outlast this object. Each call starts a
    // timer of its own: two calls within the second show the window twice.
    QTimer::singleShot(1000, m_window, [window = QPointer<WindowService>(m_window)] {
        if (!window)
            return;
        // Nobody awaits this task, so it goes with a logger and a text for the failure.
        runDetached(window->showWindow(), Logger(u"AuthSheet"_s), u"Failed to show window"_s);
    });
}

QString AppAccountScreens::platform() const {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when TargetPlatform grows. Linux and Fuchsia both leave the switch and end as "linux", as
    // would a value outside the list.
    switch (currentPlatform()) {
    case TargetPlatform::Windows:
        return u"windows"_s;
    case TargetPlatform::MacOS:
        return u"macos"_s;
    case TargetPlatform::IOS:
        return u"ios"_s;
    case TargetPlatform::Android:
        return u"android"_s;
    case TargetPlatform::Linux:
    case TargetPlatform::Fuchsia:
        break;
    }
    return u"linux"_s;
}

} // namespace lw

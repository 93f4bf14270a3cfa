// SPDX-License-Identifier: MIT
#include "app/settings/AppSettingsPlatform.h"

#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/desktop/AutoStartHelper.h"
#include "app/desktop/PlatformCheck.h"
#include "app/qml/ThemeBackend.h"
#include "app/window/ExternalOpener.h"
#include "app/window/WindowService.h"
#include "sync/backend/AccountIdentity.h"
#include "sync/backend/SupabaseService.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/service/AccountSwitch.h"
#include "sync/service/SyncProvider.h"

#include <QCoreApplication>

#include <stdexcept>

namespace lw {

bool AppSettingsPlatform::isDesktop() const { return lw::isDesktop(); }

bool AppSettingsPlatform::isApplePlatform() const {
    return isPlatformIn({TargetPlatform::MacOS, TargetPlatform::IOS});
}

std::optional<quint32> AppSettingsPlatform::systemAccentColor() const {
    return m_container.read(accentColorProvider);
}

QString AppSettingsPlatform::appVersion() const { return QCoreApplication::applicationVersion(); }

QCoro::Task<bool> AppSettingsPlatform::applyAutostart(bool enable) {
    if (!m_autostart)
        co_return false;
    const bool ok = co_await m_autostart->applyAutostart(enable);
    co_return ok;
}


QCoro::Task<> AppSettingsPlatform::applyWindowBrightness() {
    if (m_window) {
        const bool dark = ThemeBackend::create(nullptr, nullptr)->dark();
        m_window->applySystemBrightness(dark ? WindowBrightness::Dark : WindowBrightness::Light);
    }
    co_return;
}

QCoro::Task<bool> AppSettingsPlatform::openUrl(QUrl url) {
    if (!m_opener)
        co_return false;
    const QString address = url.toString();
    const bool opened = co_await m_opener->openUrl(address);
    co_return opened;
}

QCoro::Task<std::optional<QString>> AppSettingsPlatform::chooseSavePath(QString suggestedName) {
    if (!m_opener)
        throw std::runtime_error("No save panel on this platform");
    QVariantMap arguments{{QStringLiteral("suggestedName"), suggestedName}};
    std::optional<QString> path = co_await m_opener->showSavePanel(std::move(arguments));
    co_return path;
}

SyncSettingsAccount::SyncSettingsAccount(SyncProvider& sync, QObject* parent) : SettingsAccount(parent), m_sync(sync) {
    connect(&sync, &SyncProvider::stateChanged, this, &SettingsAccount::changed);
}

SyncStatusView SyncSettingsAccount::syncStatus() const {
    const SyncState& state = m_sync.state();
    SyncStatusView view;
    view.configured = state.configured;
    view.signedIn = state.signedIn;
    view.enabled = state.enabled;
    view.connecting = state.status.connecting;
    view.downloading = state.status.downloading;
    view.uploading = state.status.uploading;
    view.uploadError = state.status.uploadError.has_value();
    view.downloadError = state.status.downloadError.has_value();
    return view;
}

std::optional<AccountUser> SyncSettingsAccount::currentUser() const {
    const std::optional<BackendUser> user = SupabaseService::currentUser();
    if (!user)
        return std::nullopt;
    AccountUser shown;
    shown.id = user->id();
    shown.email = user->email().value_or(QString());
    shown.provider = authProviderOf(user).value_or(QString());
    shown.displayName = displayNameFromMetadata(user).value_or(QString());
    shown.applePrivateRelay = isApplePrivateRelayUser(user);
    shown.avatarUrl = accountAvatarUrl(true, user).value_or(QString());
    return shown;
}

QCoro::Task<bool> SyncSettingsAccount::syncNow() {
    const bool synced = co_await m_sync.syncNow();
    co_return synced;
}

QCoro::Task<> SyncSettingsAccount::signOut() {
    // Queued changes get a bounded chance to reach the account; what stays queued is
    // staged with the account's rows.
    co_await m_sync.service().accountSwitch().beforeSignOut();
    co_await SupabaseService::signOut();
}

QCoro::Task<> SyncSettingsAccount::deleteOnlineData(bool) {
    throw std::runtime_error("Deleting online data is not available in this build");
    co_return;
}

QCoro::Task<> SyncSettingsAccount::clearSyncedCacheUnlessSyncing() { co_await m_sync.clearLocalSyncedCache(); }

} // namespace lw

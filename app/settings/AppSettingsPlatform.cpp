// SPDX-License-Identifier: MIT
#include "app/settings/AppSettingsPlatform.h"

#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/desktop/AutoStartHelper.h"
#include "app/desktop/PlatformCheck.h"
#include "app/qml/ThemeBackend.h"
#include "app/window/ExternalOpener.h"
#include "app/window/WindowService.h"
#include "sync/client/SyncDatabase.h"
#include "sync/service/PowerSyncService.h"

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

SignedOutSettingsAccount::SignedOutSettingsAccount(PowerSyncService& sync, QObject* parent)
    : SettingsAccount(parent), m_sync(sync) {
    connect(&sync, &PowerSyncService::signedIn, this, &SettingsAccount::changed);
    connect(&sync, &PowerSyncService::syncEnabled, this, &SettingsAccount::changed);
}

SyncStatusView SignedOutSettingsAccount::syncStatus() const {
    SyncStatusView status;
    status.enabled = m_sync.isSyncEnabled();
    return status;
}

QCoro::Task<> SignedOutSettingsAccount::deleteOnlineData(bool) {
    throw std::runtime_error("No account is signed in");
    co_return;
}

QCoro::Task<> SignedOutSettingsAccount::clearSyncedCacheUnlessSyncing() {
    if (m_sync.isSyncEnabled())
        co_return;
    co_await m_sync.syncDatabase().disconnectAndClear();
}

} // namespace lw

// SPDX-License-Identifier: MIT
#include "controls/theme/PortalSettings.h"

#include "engine/log/Logger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <qcoro/qcorosignal.h>

namespace lw::portal {

namespace {

// Reads one desktop setting over D-Bus as a coroutine, so the calling thread stays free while the
// portal answers. readSetting sends up to two calls through the shared helper, the newer method
// first, then strips the variant wrapping from whichever reply came. Failures are logged at fine
// level and come out as an empty optional, so a caller can't tell an unset key from a missing
// portal.
const Logger kPortalSettingsLog{QStringLiteral("PortalSettings")};

QCoro::Task<std::optional<QVariant>> call(QDBusConnection bus, QString method, QString group, QString key,
                                          std::chrono::milliseconds timeout) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kSettingsInterface, method);
    message << group << key;
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, int(timeout.count())));
    // A call that has already finished goes straight to its reply without suspending.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        kPortalSettingsLog.fine(QStringLiteral("Portal ") + method + QStringLiteral(" of ") + group +
                                QStringLiteral(" ") + key + QStringLiteral(" gave nothing: ") +
                                reply.errorName());
        co_return std::nullopt;
    }
    co_return reply.arguments().constFirst();
}

} // namespace

QCoro::Task<std::optional<QVariant>> readSetting(QDBusConnection bus, QString group, QString key,
                                                 std::chrono::milliseconds timeout) {
    if (!bus.isConnected())
        co_return std::nullopt;
    std::optional<QVariant> value = co_await call(bus, QStringLiteral("ReadOne"), group, key, timeout);
    // Taken after any failure of ReadOne, not just a missing method, so an unset key costs two
    // calls: with a 500 ms timeout the wait can reach a second.
    if (!value)
        value = co_await call(bus, QStringLiteral("Read"), group, key, timeout);
    if (!value)
        co_return std::nullopt;
    co_return unwrapSettingValue(*value);
}

QVariant unwrapSettingValue(QVariant value) {
    // Read's double wrapping takes both passes, ReadOne's single one stops after the first, and a
    // bare value passes through unchanged.
    for (int i = 0; i < 2 && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace lw::portal

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QDBusConnection;

namespace lw {

// The XDG desktop portal's settings (org.freedesktop.portal.Settings): what the desktop
// tells every application about its look, whatever toolkit the desktop itself uses.
namespace portal {

inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
inline const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// The value of `key` in `group`: ReadOne first, Read for portals before version 2, which
// lack it. None without a bus or portal, for an unset key, or after `timeout` per call.
// The value comes out of the variants the methods wrap it in.
[[nodiscard]] QCoro::Task<std::optional<QVariant>>
readSetting(QDBusConnection bus, QString group, QString key, std::chrono::milliseconds timeout);

// ReadOne answers v(value), the older Read v(v(value)), the SettingChanged signal v(value):
// the value itself of any of them.
[[nodiscard]] QVariant unwrapSettingValue(QVariant value);

} // namespace portal
} // namespace lw

// SPDX-License-Identifier: MIT
#include "app/startup/UrlProtocolRegistration.h"

#include "app/startup/UrlSchemeRegistry.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"

#include <QDir>
#include <QSettings>

namespace lw {

namespace {

// Writes the keys that make Windows open this scheme's addresses with the given executable. The
// registration sees only the registry interface, which the native class implements over QSettings.
// A write that fails throws, which skips the writes after it and ends in one logged warning, so
// the keys may be left partly written.
const Logger kUrlProtocolRegistrationLog{QStringLiteral("WindowsProtocolHelper")};
const QString kSchemeKey = QStringLiteral("lanternwise");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

class NativeUrlSchemeRegistry final : public UrlSchemeRegistry {
  public:
    NativeUrlSchemeRegistry()
        : m_settings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes"), QSettings::NativeFormat) {}

    std::optional<QString> value(const QString& key, const QString& name) const override {
        const QVariant v = m_settings.value(path(key, name));
        if (!v.isValid())
            return std::nullopt;
        return v.toString();
    }

    void setValue(const QString& key, const QString& name, const QString& value) override {
        m_settings.setValue(path(key, name), value);
        // QSettings buffers writes, so only after the sync does the status tell whether this one
        // reached the registry.
        m_settings.sync();
        if (m_settings.status() != QSettings::NoError)
            throw StateError(QStringLiteral("Cannot write %1").arg(path(key, name)));
    }

  private:
    // QSettings names a key's default value "Default".
    static QString path(const QString& key, const QString& name) {
        // QSettings separates key levels with slashes: "lanternwise\shell\open\command" with no
        // name becomes "lanternwise/shell/open/command/Default".
        QString p = key;
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return p + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("Default") : name);
    }

    QSettings m_settings;
};

} // namespace

std::unique_ptr<UrlSchemeRegistry> makeNativeUrlSchemeRegistry() {
    return std::make_unique<NativeUrlSchemeRegistry>();
}

void registerUrlProtocol(UrlSchemeRegistry& registry, const QString& executablePath) {
    try {
        const QString exe = QDir::toNativeSeparators(executablePath);
        registry.setValue(kSchemeKey, {}, QStringLiteral("URL:lanternwise Protocol"));
        // Windows takes a class key for a URL scheme only when it holds a value of this name.
        registry.setValue(kSchemeKey, QStringLiteral("URL Protocol"), QString());
        registry.setValue(kSchemeKey + QStringLiteral("\\DefaultIcon"), {},
                          quoted(exe) + QStringLiteral(",1"));
        const QString commandKey = kSchemeKey + QStringLiteral("\\shell\\open\\command");
        // Windows puts the opened address in place of %1. The quotes keep a path with spaces, and
        // the address, one argument each.
        const QString command = quoted(exe) + QLatin1Char(' ') + quoted(QStringLiteral("%1"));
        // A missing value is nullopt, which compares unequal, so the first registration writes the
        // command too.
        if (registry.value(commandKey, {}) != command)
            registry.setValue(commandKey, {}, command);
    } catch (const std::exception& e) {
        kUrlProtocolRegistrationLog.warning(QStringLiteral("Failed to register Windows protocol"),
                                            errorText(e));
    }
}

} // namespace lw

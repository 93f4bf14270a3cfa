// SPDX-License-Identifier: MIT
#include "controls/theme/SystemAccentColor.h"

#include "controls/theme/ColorMath.h"
#include "controls/theme/ColorSchemeBuilder.h"
#include "controls/theme/PortalSettings.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"

#include <QDBusArgument>
#include <QDBusConnection>

#include <cmath>

namespace lw {

namespace {

// Picks the colour that seeds the look from the desktop's accent colour. resolve awaits the given
// sources in order and turns the first colour it gets into a scheme's light primary, falling back
// to a fixed seed. readPortal is one such source: it fetches the portal's value and
// fromPortalValue checks and converts it to ARGB.
const Logger kSystemAccentColorLog{QStringLiteral("SystemAccentColor")};

} // namespace

QCoro::Task<quint32> SystemAccentColor::resolve(std::vector<Source> sources) {
    // The vector is a by-value parameter, so it lives in the coroutine's frame and these
    // references hold across each await. Later sources are not started once one has answered.
    for (const Source& source : sources) {
        try {
            if (const std::optional<quint32> accent = co_await source())
                co_return lightPrimaryOf(*accent);
        } catch (const std::exception& e) {
            kSystemAccentColorLog.fine(QStringLiteral("Accent colour source failed: ") + errorText(e));
        }
    }
    co_return lightPrimaryOf(kFallbackSystemAccentSeed);
}

QCoro::Task<std::optional<quint32>> SystemAccentColor::readPortal(std::chrono::milliseconds timeout) {
    // Awaited into a local first: GCC 12 mishandles `co_return co_await`.
    const std::optional<quint32> accent = co_await readPortal(QDBusConnection::sessionBus(), timeout);
    co_return accent;
}

QCoro::Task<std::optional<quint32>> SystemAccentColor::readPortal(QDBusConnection bus,
                                                                  std::chrono::milliseconds timeout) {
    const std::optional<QVariant> value =
        co_await portal::readSetting(bus, portal::kAppearance, QStringLiteral("accent-color"), timeout);
    co_return value ? fromPortalValue(*value) : std::nullopt;
}

std::optional<quint32> SystemAccentColor::fromPortalValue(const QVariant& wrapped) {
    // readSetting has already unwrapped its value; doing it again changes nothing and lets callers
    // pass a raw reply too.
    const QVariant value = portal::unwrapSettingValue(wrapped);
    // Qt leaves a D-Bus structure as an unread QDBusArgument, so a value of another type can't be
    // the triple.
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const auto argument = qvariant_cast<QDBusArgument>(value);
    // The signature is compared before reading, since the three extractions below rely on exactly
    // three doubles.
    if (argument.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    double rgb[3] = {0, 0, 0};
    argument.beginStructure();
    argument >> rgb[0] >> rgb[1] >> rgb[2];
    argument.endStructure();
    int channels[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too.
        if (!(rgb[i] >= 0.0 && rgb[i] <= 1.0))
            return std::nullopt;
        // Rounds to the nearest step: 0.5 gives 127.5 and so 128. The range test above keeps the
        // result within 0..255.
        channels[i] = int(std::lround(rgb[i] * 255.0));
    }
    return color::argbFromRgb(channels[0], channels[1], channels[2]);
}

quint32 SystemAccentColor::lightPrimaryOf(quint32 seed) {
    return ColorSchemeBuilder::build(seed, Brightness::Light).primary;
}

} // namespace lw

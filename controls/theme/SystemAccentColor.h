// SPDX-License-Identifier: MIT
#pragma once

#include <QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QDBusConnection;

namespace lw {

// The desktop's accent colour, as the theme's seed when the user chose none.
class SystemAccentColor {
  public:
    // Asks for the desktop's accent colour; none when it has none or does not answer.
    using Source = std::function<QCoro::Task<std::optional<quint32>>()>;

    // The light primary of the first source's colour; the light primary of the fallback
    // seed when no source gives one. Never fails: a throwing source counts as none.
    [[nodiscard]] static QCoro::Task<quint32> resolve(std::vector<Source> sources);

    // The desktop portal's "accent-color" of "org.freedesktop.appearance" on the session
    // bus; none when there is no bus or portal, on a timeout, or for an unset colour.
    [[nodiscard]] static QCoro::Task<std::optional<quint32>> readPortal(std::chrono::milliseconds timeout);
    // The same on the given bus (a private one in tests); each call waits at most `timeout`.
    [[nodiscard]] static QCoro::Task<std::optional<quint32>> readPortal(QDBusConnection bus,
                                                                        std::chrono::milliseconds timeout);

    // An (ddd) RGB triple in 0..1, also wrapped in one or two D-Bus variants as the
    // portal's ReadOne and Read answer; any component outside 0..1 means unset.
    [[nodiscard]] static std::optional<quint32> fromPortalValue(const QVariant& value);

    [[nodiscard]] static quint32 lightPrimaryOf(quint32 seed);
};

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include "controls/theme/ColorScheme.h"
#include "controls/theme/ThemeMode.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QDBusConnection;
class QJSEngine;
class QQmlEngine;

namespace lw {

class DesktopColorScheme;

// The colours and text styles of the current theme for every page. It turns the theme
// mode, the chosen accent colour and the desktop's accent colour into the light and
// the dark scheme and moves the shown colours to the new scheme over 200 ms whenever
// one of them changes. In the system mode it follows the desktop's light or dark
// preference while the application runs (DesktopColorScheme).
class ThemeBackend : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY colorsChanged)
    Q_PROPERTY(QColor seed READ seed NOTIFY colorsChanged)
#define LW_THEME_COLOR(name) Q_PROPERTY(QColor name READ name NOTIFY colorsChanged)
    LW_THEME_COLOR(primary)
    LW_THEME_COLOR(onPrimary)
    LW_THEME_COLOR(primaryContainer)
    LW_THEME_COLOR(onPrimaryContainer)
    LW_THEME_COLOR(secondary)
    LW_THEME_COLOR(secondaryContainer)
    LW_THEME_COLOR(onSecondaryContainer)
    LW_THEME_COLOR(secondaryFixedDim)
    LW_THEME_COLOR(onSecondaryFixedVariant)
    LW_THEME_COLOR(tertiary)
    LW_THEME_COLOR(error)
    LW_THEME_COLOR(onError)
    LW_THEME_COLOR(errorContainer)
    LW_THEME_COLOR(onErrorContainer)
    LW_THEME_COLOR(surface)
    LW_THEME_COLOR(surfaceContainerLowest)
    LW_THEME_COLOR(surfaceContainerLow)
    LW_THEME_COLOR(surfaceContainer)
    LW_THEME_COLOR(surfaceContainerHigh)
    LW_THEME_COLOR(surfaceContainerHighest)
    LW_THEME_COLOR(onSurface)
    LW_THEME_COLOR(onSurfaceMuted)
    LW_THEME_COLOR(onSurfaceVariant)
    LW_THEME_COLOR(outline)
    LW_THEME_COLOR(outlineVariant)
    LW_THEME_COLOR(inverseSurface)
    LW_THEME_COLOR(onInverseSurface)
    LW_THEME_COLOR(inversePrimary)
    LW_THEME_COLOR(shadow)
    LW_THEME_COLOR(scrim)
    LW_THEME_COLOR(surfaceTint)
    LW_THEME_COLOR(elevatedSurface)
    // The filled buttons' colour: primary, primary container in a dark theme.
    LW_THEME_COLOR(filledButton)
    LW_THEME_COLOR(onFilledButton)
    // The page background's soft wash: primary at the top, secondary at the bottom, both
    // faint over the surface (a little stronger in the light theme).
    LW_THEME_COLOR(washTop)
    LW_THEME_COLOR(washBottom)
#undef LW_THEME_COLOR
#define LW_THEME_FONT(name) Q_PROPERTY(QFont name READ name CONSTANT)
    LW_THEME_FONT(displaySmall)
    LW_THEME_FONT(headlineLarge)
    LW_THEME_FONT(headlineSmall)
    LW_THEME_FONT(titleLarge)
    LW_THEME_FONT(titleMedium)
    LW_THEME_FONT(bodyLarge)
    LW_THEME_FONT(bodyMedium)
    LW_THEME_FONT(bodySmall)
    LW_THEME_FONT(labelLarge)
    LW_THEME_FONT(labelSmall)
#undef LW_THEME_FONT

  public:
    static constexpr int kAnimationMs = 200;

    // No default constructor: with one, Qt 6.4's QML would build its own instance
    // instead of asking create().
    explicit ThemeBackend(QObject* parent);
    // Following the desktop portal on `desktopBus` instead of the session bus (for tests).
    ThemeBackend(const QDBusConnection& desktopBus, QObject* parent);
    ~ThemeBackend() override;

    // QML's singleton: the engine's from its ServiceRegistry; C++ owns it.
    static ThemeBackend* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The two settings the theme follows; the accent colour is the one resolved at start-up.
    void setSettings(ThemeMode mode, std::optional<quint32> primaryColor);
    void setSystemAccentColor(std::optional<quint32> accent);
    // Whether the desktop prefers dark colours (for the system theme mode); the desktop's
    // own preference sets it as it changes.
    void setSystemDark(bool dark);

    // The scheme the colours are moving to, and the one shown right now.
    [[nodiscard]] const ColorScheme& targetScheme() const {
        return m_target;
    }
    [[nodiscard]] const ColorScheme& shownScheme() const {
        return m_shown;
    }
    [[nodiscard]] bool isAnimating() const;

    [[nodiscard]] static bool isDarkFor(ThemeMode mode, bool systemDark);

    [[nodiscard]] bool dark() const {
        return m_target.isDark();
    }
    [[nodiscard]] QColor seed() const;
    [[nodiscard]] QColor primary() const {
        return c(m_shown.primary);
    }
    [[nodiscard]] QColor onPrimary() const {
        return c(m_shown.onPrimary);
    }
    [[nodiscard]] QColor primaryContainer() const {
        return c(m_shown.primaryContainer);
    }
    [[nodiscard]] QColor onPrimaryContainer() const {
        return c(m_shown.onPrimaryContainer);
    }
    [[nodiscard]] QColor secondary() const {
        return c(m_shown.secondary);
    }
    [[nodiscard]] QColor secondaryContainer() const {
        return c(m_shown.secondaryContainer);
    }
    [[nodiscard]] QColor onSecondaryContainer() const {
        return c(m_shown.onSecondaryContainer);
    }
    [[nodiscard]] QColor secondaryFixedDim() const {
        return c(m_shown.secondaryFixedDim);
    }
    [[nodiscard]] QColor onSecondaryFixedVariant() const {
        return c(m_shown.onSecondaryFixedVariant);
    }
    [[nodiscard]] QColor tertiary() const {
        return c(m_shown.tertiary);
    }
    [[nodiscard]] QColor error() const {
        return c(m_shown.error);
    }
    [[nodiscard]] QColor onError() const {
        return c(m_shown.onError);
    }
    [[nodiscard]] QColor errorContainer() const {
        return c(m_shown.errorContainer);
    }
    [[nodiscard]] QColor onErrorContainer() const {
        return c(m_shown.onErrorContainer);
    }
    [[nodiscard]] QColor surface() const {
        return c(m_shown.surface);
    }
    [[nodiscard]] QColor surfaceContainerLowest() const {
        return c(m_shown.surfaceContainerLowest);
    }
    [[nodiscard]] QColor surfaceContainerLow() const {
        return c(m_shown.surfaceContainerLow);
    }
    [[nodiscard]] QColor surfaceContainer() const {
        return c(m_shown.surfaceContainer);
    }
    [[nodiscard]] QColor surfaceContainerHigh() const {
        return c(m_shown.surfaceContainerHigh);
    }
    [[nodiscard]] QColor surfaceContainerHighest() const {
        return c(m_shown.surfaceContainerHighest);
    }
    [[nodiscard]] QColor onSurface() const {
        return c(m_shown.onSurface);
    }
    [[nodiscard]] QColor onSurfaceMuted() const;
    [[nodiscard]] QColor onSurfaceVariant() const {
        return c(m_shown.onSurfaceVariant);
    }
    [[nodiscard]] QColor outline() const {
        return c(m_shown.outline);
    }
    [[nodiscard]] QColor outlineVariant() const {
        return c(m_shown.outlineVariant);
    }
    [[nodiscard]] QColor inverseSurface() const {
        return c(m_shown.inverseSurface);
    }
    [[nodiscard]] QColor onInverseSurface() const {
        return c(m_shown.onInverseSurface);
    }
    [[nodiscard]] QColor inversePrimary() const {
        return c(m_shown.inversePrimary);
    }
    [[nodiscard]] QColor shadow() const {
        return c(m_shown.shadow ? m_shown.shadow : 0xFF000000u);
    }
    [[nodiscard]] QColor scrim() const {
        return c(m_shown.scrim);
    }
    [[nodiscard]] QColor surfaceTint() const {
        return c(m_shown.surfaceTint ? m_shown.surfaceTint : m_shown.primary);
    }
    [[nodiscard]] QColor elevatedSurface() const {
        return c(m_shown.elevatedSurface());
    }
    [[nodiscard]] QColor filledButton() const;
    [[nodiscard]] QColor onFilledButton() const;
    [[nodiscard]] QColor washTop() const;
    [[nodiscard]] QColor washBottom() const;

    [[nodiscard]] QFont displaySmall() const {
        return font(QStringLiteral("displaySmall"));
    }
    [[nodiscard]] QFont headlineLarge() const {
        return font(QStringLiteral("headlineLarge"));
    }
    [[nodiscard]] QFont headlineSmall() const {
        return font(QStringLiteral("headlineSmall"));
    }
    [[nodiscard]] QFont titleLarge() const {
        return font(QStringLiteral("titleLarge"));
    }
    [[nodiscard]] QFont titleMedium() const {
        return font(QStringLiteral("titleMedium"));
    }
    [[nodiscard]] QFont bodyLarge() const {
        return font(QStringLiteral("bodyLarge"));
    }
    [[nodiscard]] QFont bodyMedium() const {
        return font(QStringLiteral("bodyMedium"));
    }
    [[nodiscard]] QFont bodySmall() const {
        return font(QStringLiteral("bodySmall"));
    }
    [[nodiscard]] QFont labelLarge() const {
        return font(QStringLiteral("labelLarge"));
    }
    [[nodiscard]] QFont labelSmall() const {
        return font(QStringLiteral("labelSmall"));
    }

    // A style of the type scale by name ("titleLarge"); unknown names give bodyMedium.
    Q_INVOKABLE [[nodiscard]] QFont font(const QString& style) const;
    // The style's line height in pixels, for text laid out line by line.
    Q_INVOKABLE [[nodiscard]] double lineHeight(const QString& style) const;

  signals:
    void colorsChanged();

  private:
    static QColor c(quint32 argb) {
        return QColor::fromRgba(argb);
    }
    void rebuild(bool animated = true);

    ThemeMode m_mode = ThemeMode::System;
    std::optional<quint32> m_primaryColor;
    std::optional<quint32> m_systemAccent;
    DesktopColorScheme* m_desktop = nullptr;
    bool m_desktopSettled = false;
    bool m_systemDark = false;
    quint32 m_seed = 0;
    ColorScheme m_from;
    ColorScheme m_target;
    ColorScheme m_shown;
    QVariantAnimation m_animation;
};

} // namespace lw

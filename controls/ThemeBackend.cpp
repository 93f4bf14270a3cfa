// SPDX-License-Identifier: MIT
#include "controls/ThemeBackend.h"

#include "controls/DesktopColorScheme.h"
#include "controls/theme/ColorMath.h"
#include "controls/theme/ColorSchemeBuilder.h"
#include "controls/theme/TypeScale.h"
#include "engine/ServiceRegistry.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>

#include <cmath>

namespace lw {

ThemeBackend::ThemeBackend(QObject* parent) : ThemeBackend(QDBusConnection::sessionBus(), parent) {}

// The first scheme is built here from the desktop's preference as known so far, so a new object
// has its colours without any fade.
ThemeBackend::ThemeBackend(const QDBusConnection& desktopBus, QObject* parent) : QObject(parent) {
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    // The value runs from 0 to 1 and is used directly as the blend fraction: 50 ms into the 200 ms
    // fade, t is 0.25 and the shown colours are a quarter of the way to m_target.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        m_shown = ColorScheme::lerp(m_from, m_target, t.toDouble());
        emit colorsChanged();
    });
    // Ends exactly on the target, whatever rounding the last blend had. Stopping a fade early does
    // not emit finished, so rebuild() can interrupt one without a jump to its target.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_shown = m_target;
        emit colorsChanged();
    });
    // Without a GUI application m_desktop stays null and m_systemDark changes only through
    // setSystemDark().
    if (qGuiApp) {
        m_desktop = new DesktopColorScheme(desktopBus, this);
        m_systemDark = m_desktop->dark();
        connect(m_desktop, &DesktopColorScheme::darkChanged, this, [this](bool dark) {
            // The portal's first answer comes while the window is still being made: the
            // colours take it at once instead of fading from the platform's guess.
            if (m_desktopSettled) {
                setSystemDark(dark);
                return;
            }
            // Sets the field directly, because setSystemDark() would start a fade.
            m_systemDark = dark;
            rebuild(false);
        });
        connect(m_desktop, &DesktopColorScheme::portalRead, this, [this] { m_desktopSettled = true; });
    }
    // The same derivation as in rebuild(), which would fade here from default-constructed schemes.
    m_seed = ColorSchemeBuilder::seedColor(m_primaryColor, m_systemAccent);
    m_target = ColorSchemeBuilder::build(m_seed, isDarkFor(m_mode, m_systemDark) ? Brightness::Dark
                                                                                 : Brightness::Light);
    m_shown = m_target;
}

ThemeBackend::~ThemeBackend() = default;

ThemeBackend* ThemeBackend::create(QQmlEngine* qmlEngine, QJSEngine*) {
    auto* theme = ServiceRegistry::find<ThemeBackend>(qmlEngine);
    // A view loaded without start-up (a page preview) gets the default colours.
    if (!theme) {
        theme = new ThemeBackend(qmlEngine);
        ServiceRegistry::provide(*qmlEngine, theme);
    }
    // Keeps the JavaScript garbage collector from deleting an object that C++ still holds.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

// Takes both values together so that changing both causes one rebuild and one fade.
void ThemeBackend::setSettings(ThemeMode mode, std::optional<quint32> primaryColor) {
    if (mode == m_mode && primaryColor == m_primaryColor)
        return;
    m_mode = mode;
    m_primaryColor = primaryColor;
    rebuild();
}

void ThemeBackend::setSystemAccentColor(std::optional<quint32> accent) {
    if (accent == m_systemAccent)
        return;
    m_systemAccent = accent;
    rebuild();
}

// The preference is kept in every mode, so a later switch to the system mode finds the current
// value. In the light or dark mode the rebuilt scheme is unchanged and nothing fades.
void ThemeBackend::setSystemDark(bool dark) {
    if (dark == m_systemDark)
        return;
    m_systemDark = dark;
    rebuild();
}

bool ThemeBackend::isAnimating() const {
    return m_animation.state() == QAbstractAnimation::Running;
}

// A fixed mode ignores the desktop: Light with systemDark true gives false, while System with true
// gives true.
bool ThemeBackend::isDarkFor(ThemeMode mode, bool systemDark) {
    switch (mode) {
    case ThemeMode::Light:
        return false;
    case ThemeMode::Dark:
        return true;
    case ThemeMode::System:
        break;
    }
    return systemDark;
}

void ThemeBackend::rebuild(bool animated) {
    m_seed = ColorSchemeBuilder::seedColor(m_primaryColor, m_systemAccent);
    const ColorScheme next = ColorSchemeBuilder::build(
        m_seed, isDarkFor(m_mode, m_systemDark) ? Brightness::Dark : Brightness::Light);
    // Compares with the target, not the shown colours: a repeated request during a fade lets it
    // run on instead of restarting it.
    if (next == m_target)
        return;
    m_animation.stop();
    if (!animated) {
        // All three schemes must agree here, since no animation step follows to bring the shown
        // one to the target.
        m_from = m_target = m_shown = next;
        emit colorsChanged();
        return;
    }
    // A change during a running animation starts from the colours on screen.
    m_from = m_shown;
    m_target = next;
    m_animation.start();
    // dark() and the role choices below read m_target, so they switch when the fade starts; views
    // must hear of that at once.
    emit colorsChanged();
}

QColor ThemeBackend::seed() const {
    return c(m_seed);
}

QColor ThemeBackend::onSurfaceMuted() const {
    QColor color = c(m_shown.onSurface);
    color.setAlphaF(0.6f);
    return color;
}

// The target picks the role and m_shown supplies its value. In a fade to dark the button takes the
// container role at the start, then blends with the rest.
QColor ThemeBackend::filledButton() const {
    return c(m_target.isDark() ? m_shown.primaryContainer : m_shown.primary);
}

QColor ThemeBackend::onFilledButton() const {
    return c(m_target.isDark() ? m_shown.onPrimaryContainer : m_shown.onPrimary);
}

QColor ThemeBackend::washTop() const {
    return c(color::blendOver(m_shown.surface, m_shown.primary, m_target.isDark() ? 0.12 : 0.16));
}

QColor ThemeBackend::washBottom() const {
    return c(color::blendOver(m_shown.surface, m_shown.secondary, m_target.isDark() ? 0.08 : 0.12));
}

QFont ThemeBackend::font(const QString& style) const {
    const TextStyleSpec& spec = TypeScale::style(style);
    QFont f;
    // Pixel sizes are whole numbers, so a size of 14.5 becomes 15; lineHeight() returns its value
    // unrounded.
    f.setPixelSize(int(std::lround(spec.size)));
    f.setWeight(QFont::Weight(spec.weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing);
    // Material 3 labels are sentence case (the style's own buttons are upper case).
    f.setCapitalization(QFont::MixedCase);
    return f;
}

double ThemeBackend::lineHeight(const QString& style) const {
    return TypeScale::style(style).lineHeight;
}

} // namespace lw

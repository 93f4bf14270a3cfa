// SPDX-License-Identifier: MIT
#include "controls/DesktopColorScheme.h"

#include "controls/theme/PortalSettings.h"
#include "engine/log/Logger.h"

#include <QDBusError>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace lw {

namespace {
// Combines two sources into one dark-or-light answer: the platform theme, kept in m_platformDark,
// and the desktop portal, kept in m_portal. Palette and colour scheme events refresh the first; an
// asynchronous read and the portal's change signal refresh the second. Both paths end in update(),
// which alone compares the result with m_dark and announces a change. A shared counter numbers the
// reads, so that a slow answer cannot overwrite newer knowledge.
const Logger kDesktopColorSchemeLog{QStringLiteral("DesktopColorScheme")};
const QString kColorSchemeKey = QStringLiteral("color-scheme");
} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    // Without a QGuiApplication there is no palette to ask or follow, and the platform's answer
    // stays light.
    if (qGuiApp) {
        m_platformDark = platformPrefersDark();
        qGuiApp->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] {
            m_platformDark = platformPrefersDark();
            update();
        });
#endif
    }
    // Set directly rather than through update(): nobody can be connected yet, so the first value
    // is read from dark().
    m_dark = m_platformDark;
    if (!m_bus.isConnected()) {
        // Queued so that whoever waits for portalRead() can connect first, even when there is no
        // bus to ask.
        QMetaObject::invokeMethod(this, &DesktopColorScheme::portalRead, Qt::QueuedConnection);
        return;
    }
    // Signals are matched by the portal's well-known name, so they keep coming when the
    // portal is restarted under a new unique name.
    if (!m_bus.connect(portal::kService, portal::kPath, portal::kSettingsInterface,
                       QStringLiteral("SettingChanged"), this,
                       SLOT(onSettingChanged(QString, QString, QDBusVariant))))
        kDesktopColorSchemeLog.warning(
            QStringLiteral("The portal's SettingChanged signal cannot be followed"),
            m_bus.lastError().message());
    // A portal that starts after the application (or again after a crash) is asked then;
    // one that goes leaves the choice to the platform theme.
    m_portalWatcher =
        new QDBusServiceWatcher(portal::kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_portalWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    // Makes the answer of a read still under way stale, so that it cannot bring
                    // back the preference of a portal that has gone.
                    ++m_reads;
                    setPortal(std::nullopt);
                } else {
                    readPortal();
                }
            });
    // From the event loop: a portal in this process answers before the call returns, and
    // whoever made this object would miss what it tells.
    QMetaObject::invokeMethod(this, &DesktopColorScheme::readPortal, Qt::QueuedConnection);
}

DesktopColorScheme::~DesktopColorScheme() = default;

bool DesktopColorScheme::dark() const {
    return m_dark;
}

// Any integer width is accepted. Other types give no value, while an integer other than 1 or 2
// gives None; update() treats both alike and falls back to the platform.
std::optional<DesktopColorScheme::Preference> DesktopColorScheme::fromPortalValue(const QVariant& wrapped) {
    const QVariant value = portal::unwrapSettingValue(wrapped);
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    switch (value.toLongLong()) {
    case 1:
        return Preference::Dark;
    case 2:
        return Preference::Light;
    default:
        return Preference::None;
    }
}

bool DesktopColorScheme::platformPrefersDark() {
    if (!qGuiApp)
        return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return true;
    case Qt::ColorScheme::Light:
        return false;
    case Qt::ColorScheme::Unknown:
        break;
    }
#endif
    // Lightness runs from 0 to 255, so 128 splits it in the middle: a window grey of 48 counts as
    // dark, one of 239 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void DesktopColorScheme::readPortal() {
    readInto(this, m_bus, ++m_reads);
}

// Static, with its parameters by value, because the object may be destroyed during the wait. The
// QPointer is checked after co_await, before any member is touched.
QCoro::Task<void> DesktopColorScheme::readInto(QPointer<DesktopColorScheme> self, QDBusConnection bus,
                                               quint64 read) {
    const std::optional<QVariant> value =
        co_await portal::readSetting(bus, portal::kAppearance, kColorSchemeKey, kReadTimeout);
    if (self)
        self->takePortalAnswer(read, value ? fromPortalValue(*value) : std::nullopt);
}

void DesktopColorScheme::takePortalAnswer(quint64 read, std::optional<Preference> preference) {
    // A later read, or a change signal meanwhile, knows better.
    if (read == m_reads)
        setPortal(preference);
    // Emitted for an outdated answer too, since the read has ended either way.
    emit portalRead();
}

void DesktopColorScheme::onSettingChanged(const QString& group, const QString& key,
                                          const QDBusVariant& value) {
    if (group != portal::kAppearance || key != kColorSchemeKey)
        return;
    // The signal is newer than any read under way. If read 1 is pending, the counter becomes 2 and
    // the answer numbered 1 is dropped.
    ++m_reads;
    setPortal(fromPortalValue(value.variant()));
}

void DesktopColorScheme::setPortal(std::optional<Preference> preference) {
    m_portal = preference;
    update();
}

// An empty m_portal equals neither Dark nor Light, so the platform's answer stands.
void DesktopColorScheme::update() {
    bool dark = m_platformDark;
    if (m_portal == Preference::Dark)
        dark = true;
    else if (m_portal == Preference::Light)
        dark = false;
    if (dark == m_dark)
        return;
    m_dark = dark;
    kDesktopColorSchemeLog.fine(dark ? QStringLiteral("The desktop prefers dark colours")
                                     : QStringLiteral("The desktop prefers light colours"));
    emit darkChanged(dark);
}

bool DesktopColorScheme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) {
        m_platformDark = platformPrefersDark();
        update();
    }
    // The event is only observed: passing it on lets the application handle its palette change as
    // usual.
    return QObject::eventFilter(watched, event);
}

} // namespace lw

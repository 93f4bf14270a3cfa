// SPDX-License-Identifier: MIT
#include "runner/desktop/QtTray.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "runner/desktop/TrayIconArtwork.h"
#include "runner/desktop/X11UserTime.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <utility>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {
const Logger kQtTrayLog{u"TrayHelper"_s};
} // namespace

QtTray::QtTray() = default;

bool QtTray::isUsable() {
    if (QGuiApplication::platformName() == u"xcb"_s)
        return true;
    // The same question Qt asks before it makes a StatusNotifierItem icon.
    QDBusInterface watcher(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                           u"org.kde.StatusNotifierWatcher"_s, QDBusConnection::sessionBus());
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

QtTray::~QtTray() = default;

void QtTray::remove() {
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
    m_menu.reset();
}

QIcon QtTray::iconFor(const QString& imagePath, bool isTemplate) {
    const QString path = QFileInfo(imagePath).isRelative() ? u":/"_s + imagePath : imagePath;
    // The format comes from the name: left to guess, the reader would load every image
    // plug-in to ask each whether it reads the file.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        throw AppError(u"Cannot load the tray icon %1"_s.arg(imagePath));
    // Panels here do not tint template images: they would show a black shape, lost on
    // a dark panel.
    return QIcon(QPixmap::fromImage(isTemplate ? TrayIconArtwork::forAnyPanel(image) : image));
}

void QtTray::setIcon(const QString& imagePath, bool isTemplate) {
    const QIcon icon = iconFor(imagePath, isTemplate);
    if (!m_icon) {
        // Created and shown also while no tray host runs (a start at login often comes
        // before the panel): the icon appears as soon as a host starts.
        if (!isAvailable() && !std::exchange(m_toldNoHost, true))
            kQtTrayLog.info(u"No tray host yet; the tray icon appears when one starts"_s);
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // A status-notifier host passes the click on over D-Bus, without its time.
                    X11UserTime::noteNow(X11Connection::current());
                    if (reason == QSystemTrayIcon::Trigger)
                        Q_EMIT iconMouseDown();
                    else if (reason == QSystemTrayIcon::Context)
                        Q_EMIT iconRightMouseDown();
                });
        m_icon->setContextMenu(&menu());
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(m_toolTip);
    m_icon->show();
}

QMenu& QtTray::menu() {
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        // A host's menu reports its opening (AboutToShow) and its closing (its "closed"
        // event) through the exported menu as these too.
        connect(m_menu.get(), &QMenu::aboutToShow, this, &Tray::menuOpened);
        connect(m_menu.get(), &QMenu::aboutToHide, this, &Tray::menuClosed);
    }
    return *m_menu;
}

void QtTray::setMenu(const QList<TrayMenuItem>& items) {
    // The same menu filled anew: its exported path stays, and hosts are told of the new
    // layout.
    QMenu& target = menu();
    target.clear();
    for (const TrayMenuItem& item : items) {
        QAction* action = target.addAction(item.label);
        action->setEnabled(!item.disabled);
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] {
            X11UserTime::noteNow(X11Connection::current());
            Q_EMIT menuItemClicked(key);
        });
    }
    if (m_icon)
        m_icon->setContextMenu(&target);
}

void QtTray::setToolTip(const QString& text) {
    m_toolTip = text;
    if (m_icon)
        m_icon->setToolTip(text);
}

void QtTray::popUpMenu() {
    // On an XEmbed tray Qt has popped the icon's menu up already.
    if (m_menu && !m_menu->isVisible())
        m_menu->popup(QCursor::pos());
}

} // namespace lw

// SPDX-License-Identifier: MIT
#include "runner/desktop/QtTray.h"

#include "engine/Errors.h"

#include <QCursor>
#include <QFileInfo>

namespace lw {

using namespace Qt::Literals::StringLiterals;

QtTray::QtTray() = default;

QtTray::~QtTray() = default;

void QtTray::remove() {
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
    m_menu.reset();
}

void QtTray::setIcon(const QString& imagePath, bool isTemplate) {
    if (!isAvailable())
        throw AppError(u"No system tray is available"_s);
    const QString path = QFileInfo(imagePath).isRelative() ? u":/"_s + imagePath : imagePath;
    QIcon icon(path);
    if (icon.isNull() || icon.availableSizes().isEmpty())
        throw AppError(u"Cannot load the tray icon %1"_s.arg(imagePath));
    icon.setIsMask(isTemplate);
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                Q_EMIT iconMouseDown();
            else if (reason == QSystemTrayIcon::Context)
                Q_EMIT iconRightMouseDown();
        });
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(m_toolTip);
    m_icon->show();
}

void QtTray::setMenu(const QList<TrayMenuItem>& items) {
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : items) {
        QAction* action = menu->addAction(item.label);
        action->setEnabled(!item.disabled);
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] { Q_EMIT menuItemClicked(key); });
    }
    m_menu = std::move(menu);
}

void QtTray::setToolTip(const QString& text) {
    m_toolTip = text;
    if (m_icon)
        m_icon->setToolTip(text);
}

void QtTray::popUpMenu() {
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

} // namespace lw

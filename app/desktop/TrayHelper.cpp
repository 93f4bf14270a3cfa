// SPDX-License-Identifier: MIT
#include "app/desktop/TrayHelper.h"

#include "app/desktop/WindowActions.h"
#include "engine/DetachedTask.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/DesktopSleep.h"
#include "engine/platform/Tray.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/sections/TranslationSection.h"

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

const Logger kTrayHelperLog{u"TrayHelper"_s};

// Detached handlers log their own failures, so none reaches the event loop.
void runTrayAction(QCoro::Task<void> task) {
    runDetached(std::move(task), kTrayHelperLog, u"Tray action failed"_s);
}

} // namespace

TrayHelper::TrayHelper(Tray& tray, TranslationSettings& translations, DesktopSleep* sleep,
                       std::function<void(int)> hardExit, TargetPlatform platform, QObject* parent)
    : QObject(parent), m_tray(tray), m_translations(translations), m_sleep(sleep),
      m_hardExit(std::move(hardExit)), m_platform(platform) {}

QCoro::Task<void> TrayHelper::initTray() {
    if (!isDesktop(m_platform))
        co_return;
    try {
        m_tray.remove();
        m_tray.setIcon(kIconPath, true);
        const auto texts = m_translations.currentTranslations();
        if (!texts)
            throw StateError(u"No translations loaded"_s);
        const TranslationSection& section = texts->tray();
        m_tray.setMenu({TrayMenuItem{u"open"_s, section.text(u"trayShowApp"_s)},
                        TrayMenuItem{u"close"_s, section.text(u"trayQuit"_s)}});
        m_tray.setToolTip(u"LanternWise"_s);
    } catch (const UnavailableError& e) {
        // Nothing failed: this desktop has no tray to show an icon in.
        kTrayHelperLog.info(u"No tray icon: "_s + errorText(e));
    } catch (const std::exception& e) {
        kTrayHelperLog.warning(u"Failed to init tray"_s, errorText(e));
    }
}

void TrayHelper::attach(WindowActions& window) {
    if (m_window)
        return;
    m_window = &window;
    connect(&m_tray, &Tray::iconMouseDown, this, [this] { runTrayAction(onTrayIconClick()); });
    connect(&m_tray, &Tray::iconRightMouseDown, this, [this] { runTrayAction(onTrayIconRightClick()); });
    connect(&m_tray, &Tray::menuItemClicked, this,
            [this](const QString& key) { runTrayAction(onTrayMenuItemClick(key)); });
    // A host's menu takes the keyboard, and so the focus, from the window while it shows.
    connect(&m_tray, &Tray::menuOpened, this, [this] { m_window->holdForTrayMenu(true); });
    connect(&m_tray, &Tray::menuClosed, this, [this] { m_window->holdForTrayMenu(false); });
}

QCoro::Task<void> TrayHelper::onTrayIconClick() {
    if (m_window)
        co_await m_window->toggleWindow();
}

QCoro::Task<void> TrayHelper::onTrayIconRightClick() {
    // The menu neither toggles nor hides the window: the focus it takes is not the user
    // leaving the window.
    if (m_window)
        m_window->holdForTrayMenu(true);
    m_tray.popUpMenu();
    co_return;
}

QCoro::Task<void> TrayHelper::onTrayMenuItemClick(QString key) {
    if (key == u"open"_s) {
        if (m_window)
            co_await m_window->showWindow();
    } else if (key == u"close"_s) {
        co_await quitApp();
    }
}

QCoro::Task<void> TrayHelper::quitApp() {
    try {
        if (m_sleep) {
            m_sleep->requestTermination();
            co_return;
        }
    } catch (const std::exception& e) {
        kTrayHelperLog.warning(u"Graceful app termination failed, falling back to hard exit"_s, errorText(e));
    }
    m_tray.remove();
    if (m_hardExit)
        m_hardExit(0);
}

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once
// What the screenshot tools share: their arguments, the real start-up on the profile of
// the environment, the root view shown at a phone-like size, and one PNG per state.
//   <tool> <output directory> [width height]
#include "app/core/Container.h"
#include "app/core/ProcessFlags.h"
#include "app/preferences/AppSettingsEffects.h"
#include "app/qml/RootView.h"
#include "app/qml/ToastHomeMessages.h"
#include "app/startup/Bootstrap.h"
#include "app/startup/DesktopStartupSteps.h"
#include "engine/AppHost.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/HomeController.h"

#include <QDir>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lw::screenshots {

inline void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename T> T wait(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

class ScreenshotSession {
  public:
    // Reads the arguments and runs the start-up up to the container; `usable()` is false
    // (with the usage printed) when the output directory is missing.
    ScreenshotSession(int argc, char* argv[], const char* tool) {
        if (argc < 2) {
            std::fprintf(stderr, "usage: %s <output directory> [width height]\n", tool);
            return;
        }
        m_out = QDir(QString::fromLocal8Bit(argv[1]));
        if (argc > 3) {
            m_width = std::atoi(argv[2]);
            m_height = std::atoi(argv[3]);
        }
        host.arguments = QStringList{QStringLiteral("LanternWise")};
        host.view = &view;
        container = wait(bootstrapApp(host.arguments, m_steps));
        container->setOverride(appSettingsEffectsProvider, &m_effects);
    }

    bool usable() const { return container != nullptr; }
    int width() const { return m_width; }

    // The root view over the library, past the welcome page; the home page's controller,
    // or null (with a message) when the page is missing.
    HomeController* showRootView() {
        processFlags().isFirstRun = false;
        m_root = std::make_unique<RootView>(host, *container);
        view.resize(m_width, m_height);
        view.show();
        settle(1200);
        auto* page = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("homePage"));
        auto* home = page ? qobject_cast<HomeController*>(page->property("home").value<QObject*>()) : nullptr;
        if (!home)
            std::fprintf(stderr, "no home page\n");
        return home;
    }

    // One PNG of the window once the page has settled; a failed write counts.
    void shot(const QString& name) {
        settle(700);
        const QString path = m_out.filePath(name + QStringLiteral(".png"));
        if (view.grabWindow().save(path))
            std::printf("%s\n", qPrintable(path));
        else
            ++m_failures;
    }

    // Closes the root view while the pages it shows still exist (they are the tool's
    // locals) and gives the exit status.
    int finish() {
        m_root.reset();
        return m_failures == 0 ? 0 : 1;
    }

    QQuickView view;
    AppHost host;

  private:
    // Owns what the start-up creates (the sync service among them): lives as long as the
    // container that refers to it.
    DesktopStartupSteps m_steps{TranslationSettings::instance(), defaultPreferencePaths()};

  public:
    std::unique_ptr<Container> container;
    ToastHomeMessages messages;

  private:
    QDir m_out;
    int m_width = 480;
    int m_height = 860;
    int m_failures = 0;
    AppSettingsEffects m_effects{TranslationSettings::instance()};
    std::unique_ptr<RootView> m_root;
};

} // namespace lw::screenshots

// SPDX-License-Identifier: MIT
// Development tool: the real start-up and root view on the profile of the environment,
// the settings tab scrolled to each section, light and dark, English and Arabic, with the
// accent colour dialog, the delete choice and the language dialog before and after a
// choice. One PNG per state.
//   lw_settings_screenshots <output directory> [width height]
#include "app/core/Container.h"
#include "app/core/ProcessFlags.h"
#include "app/core/Providers.h"
#include "app/qml/RootView.h"
#include "app/qml/ToastHomeMessages.h"
#include "app/settings/AppSettingsEffects.h"
#include "app/settings/SettingsNotifier.h"
#include "app/settings/SettingsPageController.h"
#include "app/settings/SettingsPageContext.h"
#include "app/settings/SettingsStartup.h"
#include "app/startup/Bootstrap.h"
#include "app/startup/DesktopStartupSteps.h"
#include "app/startup/LibraryStartup.h"
#include "engine/AppHost.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/HomeController.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template<typename T> T wait(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(u"LanternWise"_s);
    QGuiApplication::setApplicationVersion(u"1.0.0"_s);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lw_settings_screenshots <output directory> [width height]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const int width = argc > 3 ? std::atoi(argv[2]) : 480;
    const int height = argc > 3 ? std::atoi(argv[3]) : 860;

    QQuickView view;
    AppHost host;
    host.arguments = QStringList{u"LanternWise"_s};
    host.view = &view;
    DesktopStartupSteps steps(TranslationSettings::instance(), defaultPreferencePaths());
    std::unique_ptr<Container> container = wait(bootstrapApp(host.arguments, steps));
    AppSettingsEffects effects(TranslationSettings::instance());
    container->setOverride(appSettingsEffectsProvider, &effects);
    ToastHomeMessages messages;
    SettingsStartup settingsPage(*container, messages, nullptr, nullptr, nullptr);
    LibraryStartup library(*container, settingsPage.context().account, nullptr, messages);
    processFlags().isFirstRun = false;

    RootView root(host, *container);
    view.resize(width, height);
    view.show();
    settle(1200);
    auto* page = view.rootObject()->findChild<QQuickItem*>(u"homePage"_s);
    auto* home = page ? qobject_cast<HomeController*>(page->property("home").value<QObject*>()) : nullptr;
    if (!home) {
        std::fprintf(stderr, "no home page\n");
        return 1;
    }
    SettingsNotifier& settings = *container->read(settingsProvider);
    wait(TranslationSettings::instance().loadAllTranslations());
    int failures = 0;
    auto shot = [&](const QString& name) {
        settle(700);
        const QString path = out.filePath(name + u".png"_s);
        if (view.grabWindow().save(path))
            std::printf("%s\n", qPrintable(path));
        else
            ++failures;
    };
    auto list = [&]() { return view.rootObject()->findChild<QQuickItem*>(u"settingsList"_s); };
    auto controller = [&]() -> SettingsPageController* {
        QQuickItem* l = list();
        return l ? qobject_cast<SettingsPageController*>(l->property("controller").value<QObject*>()) : nullptr;
    };
    auto closePopups = [&]() {
        for (const QString& name : {u"accentColorDialog"_s, u"deleteDataSheet"_s, u"languageDialog"_s})
            if (QObject* popup = view.rootObject()->findChild<QObject*>(name))
                QMetaObject::invokeMethod(popup, "close");
        settle(400);
    };

    home->selectHomeTab(2);
    settle(500);
    if (!controller()) {
        std::fprintf(stderr, "no settings list\n");
        return 1;
    }
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        wait(settings.changeLocaleSetting(parseAppLocaleTag(language)));
        for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            wait(settings.setThemeMode(mode));
            const QString suffix = u"-"_s + language + u"-"_s + themeModeName(mode);
            for (int index : {0, 3, 6}) {
                QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1));
                shot(u"settings-"_s + QString::number(index) + suffix);
            }
            controller()->activate(u"accentColor"_s);
            shot(u"accent-dialog"_s + suffix);
            closePopups();
            controller()->activate(u"deleteAllData"_s);
            shot(u"delete-choice"_s + suffix);
            closePopups();
        }
    }
    // The language dialog switches every visible text at once.
    wait(settings.setThemeMode(ThemeMode::Light));
    wait(settings.changeLocaleSetting(AppLocale::en));
    QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, 3), Q_ARG(int, 1));
    controller()->activate(u"language"_s);
    shot(u"language-before"_s);
    controller()->chooseLanguage(u"de"_s);
    settle(800);
    shot(u"language-after"_s);
    return failures == 0 ? 0 : 1;
}

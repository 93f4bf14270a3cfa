// SPDX-License-Identifier: MIT
// Development tool: the real start-up and root view on the profile of the environment,
// the settings tab scrolled to each section, light and dark, English, Arabic and German, with
// the accent colour dialog on both its tabs, the delete choice and the language dialog before and after a
// choice. One PNG per state.
//   lw_settings_screenshots <output directory> [width height]
#include "app/core/Providers.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/settings/SettingsPageContext.h"
#include "app/settings/SettingsPageController.h"
#include "app/settings/SettingsStartup.h"
#include "app/startup/LibraryStartup.h"
#include "tests/support/ScreenshotSession.h"

#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using namespace lw::screenshots;

// Builds the settings page and the library on the session's container, shows the root view and
// drives the settings list through its controller, saving a picture after each state. The two
// start-up objects come before the root view and stay alive until the last picture, because they
// are locals of main. Texts are loaded up front, then language and theme are set and awaited
// before each round of pictures. The exit code is 2 for an unusable session, 1 without a root view
// or settings list, else the session's own result.
int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(u"LanternWise"_s);
    QGuiApplication::setApplicationVersion(u"1.0.0"_s);
    ScreenshotSession session(argc, argv, "lw_settings_screenshots");
    if (!session.usable())
        return 2;
    QQuickView& view = session.view;
    Container& container = *session.container;
    SettingsStartup settingsPage(container, session.messages, nullptr, nullptr, nullptr);
    LibraryStartup library(container, settingsPage.context().account, nullptr, session.messages);
    HomeController* home = session.showRootView();
    if (!home)
        return 1;
    SettingsNotifier& settings = *container.read(settingsProvider);
    wait(TranslationSettings::instance().loadAllTranslations());
    auto shot = [&](const QString& name) { session.shot(name); };
    auto list = [&]() { return view.rootObject()->findChild<QQuickItem*>(u"settingsList"_s); };
    // Looks the list up on each call instead of keeping a pointer, and gives null when the list is
    // not there or its property holds another type.
    auto controller = [&]() -> SettingsPageController* {
        QQuickItem* l = list();
        return l ? qobject_cast<SettingsPageController*>(l->property("controller").value<QObject*>())
                 : nullptr;
    };
    auto closePopups = [&]() {
        // A popup that was never created is not found and is skipped, so one call serves after any
        // of the dialogs.
        for (const QString& name : {u"accentColorDialog"_s, u"deleteDataSheet"_s, u"languageDialog"_s})
            if (QObject* popup = view.rootObject()->findChild<QObject*>(name))
                QMetaObject::invokeMethod(popup, "close");
        settle(400);
    };

    home->selectHomeTab(2);
    settle(500);
    // The calls further down use list() and controller() without asking again, so a missing list
    // has to end the run here.
    if (!controller()) {
        std::fprintf(stderr, "no settings list\n");
        return 1;
    }
    for (const QString& language : {u"en"_s, u"ar"_s, u"de"_s}) {
        wait(settings.changeLocaleSetting(parseAppLocaleTag(language)));
        for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            wait(settings.setThemeMode(mode));
            const QString suffix = u"-"_s + language + u"-"_s + themeModeName(mode);
            for (int index : {0, 3, 6}) {
                // The list is found as a plain QQuickItem, so the view's method is called by name.
                QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1));
                shot(u"settings-"_s + QString::number(index) + suffix);
            }
            controller()->activate(u"accentColor"_s);
            shot(u"accent-dialog"_s + suffix);
            if (QObject* custom = view.rootObject()->findChild<QObject*>(u"accentCustomTab"_s)) {
                custom->setProperty("checked", true);
                shot(u"accent-wheel"_s + suffix);
            }
            closePopups();
            controller()->activate(u"deleteAllData"_s);
            shot(u"delete-choice"_s + suffix);
            closePopups();
        }
    }
    // The language dialog switches every visible text at once.
    wait(settings.setThemeMode(ThemeMode::Light));
    // The loops end in German and dark, so both are set back before the first picture of the pair.
    wait(settings.changeLocaleSetting(AppLocale::en));
    QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, 3), Q_ARG(int, 1));
    controller()->activate(u"language"_s);
    shot(u"language-before"_s);
    controller()->languageDialog()->choose(u"de"_s);
    // choose() gives nothing to wait for, so this pause lets the new texts reach the view.
    settle(800);
    shot(u"language-after"_s);
    return session.finish();
}

// SPDX-License-Identifier: MIT
// Development tool: renders the shell pages in every theme mode and in a left-to-right
// and a right-to-left language, and writes one PNG per combination.
//   lw_screenshots <output directory> [width height]
#include "controls/ShellBackend.h"
#include "controls/ThemeBackend.h"
#include "controls/ToastController.h"
#include "controls/theme/ThemeMode.h"
#include "engine/ServiceRegistry.h"
#include "i18n/locale/AppLocale.h"
#include "i18n/locale/TranslationSettings.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <qcoro/qcorotask.h>

#include <cstdio>

// Renders two pages in two languages and two theme modes, eight images in all, each through a
// fresh window that is grabbed and saved under a name built from page, language tag and mode. The
// services are built and put in the application's registry before the first view loads, and they
// outlive each view because the views live inside the loop. Language and theme are changed on
// those shared services, so the nesting of the loops decides what the next view shows.
Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)

namespace {

// Blocks for the given time while still running the event loop, so animations, timers and
// rendering advance. A plain sleep would freeze them and the grab would show an early frame.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("LanternWise"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LW_VERSION));
    if (argc < 2) {
        std::fprintf(stderr, "usage: lw_screenshots <output directory> [width height]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The size counts only when both numbers are given: with just a width, argc is 3 and 480 x 860
    // stays.
    const int width = argc > 3 ? std::atoi(argv[2]) : 480;
    const int height = argc > 3 ? std::atoi(argv[3]) : 860;

    lw::TranslationSettings& translations = lw::TranslationSettings::instance();
    lw::ToastController toasts(true);
    lw::ThemeBackend theme(nullptr);
    lw::ShellBackend shell(translations, nullptr, &toasts);
    lw::ToastController::setInstance(&toasts);
    lw::ServiceRegistry::provide(*QCoreApplication::instance(), &toasts);
    lw::ServiceRegistry::provide(*QCoreApplication::instance(), &theme);
    lw::ServiceRegistry::provide(*QCoreApplication::instance(), &shell);

    int failures = 0;
    for (const lw::AppLocale locale : {lw::AppLocale::en, lw::AppLocale::ar}) {
        // Waits for the language change to finish, so that no page is loaded halfway through it.
        QCoro::waitFor(translations.setAppLocale(locale));
        for (const lw::ThemeMode mode : {lw::ThemeMode::Light, lw::ThemeMode::Dark}) {
            theme.setSettings(mode, std::nullopt);
            for (const QString& page : {QStringLiteral("welcome"), QStringLiteral("about")}) {
                QQuickView view;
                view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
                view.setResizeMode(QQuickView::SizeRootObjectToView);
                view.setInitialProperties({{QStringLiteral("pageName"), page}});
                view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/LanternWise/Screenshots/Harness.qml")));
                if (view.status() != QQuickView::Ready) {
                    for (const QQmlError& e : view.errors())
                        std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
                    // A page that does not load ends the run at once, while an image that cannot
                    // be written is counted and the rest are still made. Either way the exit code
                    // is 1.
                    return 1;
                }
                view.resize(width, height);
                view.show();
                // Theme animation, page fade-in and language names loading.
                settle(900);
                const QString name = QStringLiteral("%1-%2-%3.png")
                                         .arg(page, lw::appLocaleTag(locale), lw::themeModeName(mode));
                // The output directory is not created here, so a missing one makes the save fail.
                if (!view.grabWindow().save(out.filePath(name))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
                    ++failures;
                } else {
                    std::printf("%s\n", qPrintable(out.filePath(name)));
                }
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

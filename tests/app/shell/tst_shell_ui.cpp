// SPDX-License-Identifier: MIT
// Quick Test runner of the shell views: the setup builds the singletons start-up would.
#include "app/qml/ShellBackend.h"
#include "app/qml/ThemeBackend.h"
#include "app/qml/ToastController.h"
#include "i18n/locale/TranslationSettings.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_toasts = std::make_unique<lw::ToastController>(true);
        m_theme = std::make_unique<lw::ThemeBackend>(nullptr);
        m_shell = std::make_unique<lw::ShellBackend>(lw::TranslationSettings::instance(), nullptr, m_toasts.get());
        // Quitting would end the test run.
        m_shell->setQuitHandler([] {});
        lw::ToastController::setInstance(m_toasts.get());
        lw::ThemeBackend::setInstance(m_theme.get());
        lw::ShellBackend::setInstance(m_shell.get());
    }

private:
    std::unique_ptr<lw::ToastController> m_toasts;
    std::unique_ptr<lw::ThemeBackend> m_theme;
    std::unique_ptr<lw::ShellBackend> m_shell;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_shell_ui, Setup)
#include "tst_shell_ui.moc"

// SPDX-License-Identifier: MIT
// Quick Test runner of the shell views: the setup builds the singletons start-up would.
#include "tests/support/ShellSingletons.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)
// The hotkey dialog is the settings page's.
Q_IMPORT_QML_PLUGIN(LanternWise_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_TemplatesPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_LibraryPlugin)

class Setup : public QObject {
    Q_OBJECT

  public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_shell = std::make_unique<lw::test::ShellSingletons>(*engine);
    }

  private:
    std::unique_ptr<lw::test::ShellSingletons> m_shell;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_shell_ui, Setup)
#include "tst_shell_ui.moc"

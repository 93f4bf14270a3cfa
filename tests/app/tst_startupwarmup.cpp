// SPDX-License-Identifier: MIT
// The plug-ins loaded beside the start are the ones the engine would load for the same
// modules: found through the first import path holding the module, by its qmldir's plugin
// line, optional or not; none for a module without one or not installed, and none from the
// resource paths, whose modules are linked in.
#include "app/startup/StartupWarmUp.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace lw;

class TestStartupWarmUp : public QObject {
    Q_OBJECT

    static void write(const QString& path, const QByteArray& text) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

  private Q_SLOTS:
    void findEachModulesPluginAsTheEngineDoes() {
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(first.isValid() && second.isValid());
        const QString a = first.path();
        const QString b = second.path();
        // In both paths: the first one's wins.
        write(a + "/Demo/Controls/qmldir",
              "module Demo.Controls\nplugin democontrols\nimport Demo.Base auto\n");
        write(a + "/Demo/Controls/libdemocontrols.so", "");
        write(b + "/Demo/Controls/qmldir", "module Demo.Controls\nplugin othercontrols\n");
        write(b + "/Demo/Controls/libothercontrols.so", "");
        // Only in the second path, an optional plug-in.
        write(b + "/Demo/Layouts/qmldir",
              "module Demo.Layouts\noptional plugin demolayouts\ndepends Demo.Base\n");
        write(b + "/Demo/Layouts/libdemolayouts.so", "");
        // A module without a plug-in, and one whose library is not there.
        write(a + "/Demo/Plain/qmldir", "module Demo.Plain\nImage 1.0 Image.qml\n");
        write(a + "/Demo/Broken/qmldir", "module Demo.Broken\nplugin gone\n");

        const QStringList paths{QStringLiteral("qrc:/qt/qml"), a, QStringLiteral("file://") + b};
        const QStringList modules{QStringLiteral("Demo.Controls"), QStringLiteral("Demo.Layouts"),
                                  QStringLiteral("Demo.Plain"), QStringLiteral("Demo.Broken"),
                                  QStringLiteral("Demo.Missing")};
        QCOMPARE(
            StartupWarmUp::pluginFiles(modules, paths),
            (QStringList{a + "/Demo/Controls/libdemocontrols.so", b + "/Demo/Layouts/libdemolayouts.so"}));
    }

    // The installed Qt has every module the views' plug-ins are loaded for.
    void findThePluginsOfTheViewsModules() {
        const QStringList paths{QLibraryInfo::path(QLibraryInfo::QmlImportsPath)};
        QCOMPARE(StartupWarmUp::pluginFiles(StartupWarmUp::viewModules(), paths).size(),
                 StartupWarmUp::viewModules().size());
    }
};

QTEST_GUILESS_MAIN(TestStartupWarmUp)
#include "tst_startupwarmup.moc"

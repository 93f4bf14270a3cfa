// SPDX-License-Identifier: MIT
// The lanternwise:// handler on Linux: the desktop entry in the user's applications
// directory and the default in mimeapps.list, written when missing or out of date and
// left alone (byte for byte, other lines kept) otherwise.
#include "app/startup/LinuxUrlSchemeRegistration.h"
#include "engine/log/Logger.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lw;

namespace {

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

class TestLinuxUrlScheme : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    DesktopHandlerPaths paths() const { return {dir.path() + "/data/applications", dir.path() + "/config/mimeapps.list"}; }
    QString entryPath() const { return paths().applicationsDir + "/lanternwise.desktop"; }

private Q_SLOTS:
    void init() {
        QDir(dir.path() + "/data").removeRecursively();
        QDir(dir.path() + "/config").removeRecursively();
        QDir().mkpath(dir.path() + "/config");
    }

    void writesTheEntryAndTheDefault() {
        QVERIFY(registerLinuxUrlScheme(paths(), "/opt/lanternwise/LanternWise"));
        const QString entry = readText(entryPath());
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QVERIFY(entry.contains("\nType=Application\n"));
        QVERIFY(entry.contains("\nExec=/opt/lanternwise/LanternWise %u\n"));
        QVERIFY(entry.contains("\nMimeType=x-scheme-handler/lanternwise;\n"));
        QCOMPARE(readText(paths().mimeappsList), QStringLiteral("[Default Applications]\n"
                                                                "x-scheme-handler/lanternwise=lanternwise.desktop\n"
                                                                "\n"
                                                                "[Added Associations]\n"
                                                                "x-scheme-handler/lanternwise=lanternwise.desktop;\n"));
    }

    void anUpToDateHandlerIsNotWrittenAgain() {
        QVERIFY(registerLinuxUrlScheme(paths(), "/opt/lanternwise/LanternWise"));
        const QDateTime written = QFileInfo(entryPath()).lastModified();
        QVERIFY(!registerLinuxUrlScheme(paths(), "/opt/lanternwise/LanternWise"));
        QCOMPARE(QFileInfo(entryPath()).lastModified(), written);
        // A moved executable brings the entry up to date.
        QVERIFY(registerLinuxUrlScheme(paths(), "/usr/local/bin/LanternWise"));
        QVERIFY(readText(entryPath()).contains("\nExec=/usr/local/bin/LanternWise %u\n"));
    }

    void otherAssociationsAreKept() {
        writeText(paths().mimeappsList, "# my defaults\n"
                                        "[Default Applications]\n"
                                        "text/html=firefox.desktop\n"
                                        "x-scheme-handler/lanternwise=old-copy.desktop\n"
                                        "\n"
                                        "[Removed Associations]\n"
                                        "image/png=gimp.desktop;\n");
        QVERIFY(registerLinuxUrlScheme(paths(), "/opt/lanternwise/LanternWise"));
        QCOMPARE(readText(paths().mimeappsList), QStringLiteral("# my defaults\n"
                                                                "[Default Applications]\n"
                                                                "text/html=firefox.desktop\n"
                                                                "x-scheme-handler/lanternwise=lanternwise.desktop\n"
                                                                "\n"
                                                                "[Removed Associations]\n"
                                                                "image/png=gimp.desktop;\n"
                                                                "\n"
                                                                "[Added Associations]\n"
                                                                "x-scheme-handler/lanternwise=lanternwise.desktop;\n"));
    }

    void execLineQuotesReservedCharacters_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/lw/LanternWise" << "/opt/lw/LanternWise %u";
        QTest::newRow("space") << "/home/a b/LanternWise" << "\"/home/a b/LanternWise\" %u";
        QTest::newRow("dollar and quote") << "/x/$HOME\"/LW" << "\"/x/\\\\$HOME\\\\\"/LW\" %u";
        QTest::newRow("percent") << "/x/100%/LW" << "/x/100%%/LW %u";
    }
    void execLineQuotesReservedCharacters() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(desktopExecLine(path), exec);
    }

    void failureIsLoggedNotThrown() {
        // The applications "directory" is a file: nothing can be written below it.
        QDir().mkpath(dir.path() + "/data");
        writeText(dir.path() + "/data/applications", "not a directory");
        QList<LogRecord> records;
        LogRoot::setSink([&](const LogRecord& r) { records << r; });
        QVERIFY(!registerLinuxUrlScheme(paths(), "/opt/lanternwise/LanternWise"));
        LogRoot::setSink({});
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].loggerName, QStringLiteral("LinuxProtocolHelper"));
        QCOMPARE(records[0].level, LogLevel::Warning);
        QCOMPARE(records[0].message, QStringLiteral("Failed to register Linux protocol"));
    }
};

QTEST_GUILESS_MAIN(TestLinuxUrlScheme)
#include "tst_linuxurlscheme.moc"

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

// Checks the registration of the lanternwise scheme by running it against real files below one
// temporary directory. The tests pass it paths built by paths(), then compare the returned bool
// and the text of the files left behind; true means something was written, false that nothing had
// to change or that writing failed. init() clears the data and config trees before each test and
// data row, so no registration carries over. Trees made by installPrefix() lie outside those two
// and stay until the end, so setting them up again must tolerate what is already there.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The parent directory must exist, because opening a file does not create it. A failed QVERIFY
// marks the test as failed but returns only from this helper, so the caller still runs on.
void writeText(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

class TestLinuxUrlScheme : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // With the default list only /usr/share is searched. An executable under /opt or /usr/local
    // has its share directory outside that list, so it counts as not installed and gets the
    // per-user entry.
    DesktopHandlerPaths paths(const QStringList& systemDataDirs = {"/usr/share"}) const {
        return {dir.path() + "/data/applications", dir.path() + "/config/mimeapps.list", systemDataDirs};
    }
    // An installed tree below the temporary directory: <prefix>/bin/lanternwise and its entry.
    QString installPrefix(const QString& name) const {
        const QString prefix = dir.path() + "/" + name;
        QDir().mkpath(prefix + "/bin");
        QDir().mkpath(prefix + "/share/applications");
        // An empty file is enough, as the tests pass the executable's path around and never run
        // it.
        writeText(prefix + "/bin/lanternwise", "");
        writeText(prefix + "/share/applications/app.lanternwise.LanternWise.desktop", "[Desktop Entry]\n");
        return prefix;
    }
    // The per-user entry, which should exist only when no installed entry serves the executable.
    QString entryPath() const { return paths().applicationsDir + "/lanternwise.desktop"; }

  private Q_SLOTS:
    // Only config is made again, because otherAssociationsAreKept writes mimeapps.list there
    // directly. The data directory stays missing, so a registration has to create
    // data/applications itself.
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
        // The newlines around each key make the match cover a whole line, so a longer key or
        // trailing text would fail.
        QVERIFY(entry.contains("\nExec=/opt/lanternwise/LanternWise %u\n"));
        QVERIFY(entry.contains("\nMimeType=x-scheme-handler/lanternwise;\n"));
        // The whole file is compared, which also fixes the punctuation: the default names one
        // entry without a semicolon, while the added association is a list and ends with one.
        QCOMPARE(readText(paths().mimeappsList),
                 QStringLiteral("[Default Applications]\n"
                                "x-scheme-handler/lanternwise=lanternwise.desktop\n"
                                "\n"
                                "[Added Associations]\n"
                                "x-scheme-handler/lanternwise=lanternwise.desktop;\n"));
    }

    void anUpToDateHandlerIsNotWrittenAgain() {
        QVERIFY(registerLinuxUrlScheme(paths(), "/opt/lanternwise/LanternWise"));
        // A new QFileInfo is built for each reading, since one object may cache the time it saw
        // first.
        const QDateTime written = QFileInfo(entryPath()).lastModified();
        QVERIFY(!registerLinuxUrlScheme(paths(), "/opt/lanternwise/LanternWise"));
        QCOMPARE(QFileInfo(entryPath()).lastModified(), written);
        // A moved executable brings the entry up to date.
        QVERIFY(registerLinuxUrlScheme(paths(), "/usr/local/bin/LanternWise"));
        QVERIFY(readText(entryPath()).contains("\nExec=/usr/local/bin/LanternWise %u\n"));
    }

    void otherAssociationsAreKept() {
        // The old default has to be replaced on its own line, between lines that stay as they are.
        // The file has no [Added Associations] section, so that one is appended after a blank
        // line.
        writeText(paths().mimeappsList, "# my defaults\n"
                                        "[Default Applications]\n"
                                        "text/html=firefox.desktop\n"
                                        "x-scheme-handler/lanternwise=old-copy.desktop\n"
                                        "\n"
                                        "[Removed Associations]\n"
                                        "image/png=gimp.desktop;\n");
        QVERIFY(registerLinuxUrlScheme(paths(), "/opt/lanternwise/LanternWise"));
        QCOMPARE(readText(paths().mimeappsList),
                 QStringLiteral("# my defaults\n"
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

    // Installed where the desktop finds its entry: that entry is named the handler and no
    // second one is written. Elsewhere (a build tree, a prefix outside $XDG_DATA_DIRS) the
    // per-user entry is written as for any executable.
    void anInstalledEntryIsTheHandler_data() {
        QTest::addColumn<QString>("dataDir"); // below the prefix, or an absolute path
        QTest::addColumn<bool>("usesInstalled");
        // The first three rows name the same share directory in different spellings, so a plain
        // comparison of path strings would not pass them all.
        QTest::newRow("prefix searched") << "share" << true;
        QTest::newRow("searched, written with a slash") << "share/" << true;
        QTest::newRow("searched through a link") << "link" << true;
        QTest::newRow("prefix not searched") << "/usr/share" << false;
    }
    void anInstalledEntryIsTheHandler() {
        QFETCH(QString, dataDir);
        QFETCH(bool, usesInstalled);
        const QString prefix = installPrefix("prefix");
        // Later rows find the link from the first row still in place. The call then fails without
        // effect, which is why its result is not checked.
        QFile::link(prefix + "/share", prefix + "/link");
        // A relative value is joined as written, so "share/" keeps its final slash; "/usr/share"
        // is used unchanged and does not contain the prefix.
        const QString searched = dataDir.startsWith('/') ? dataDir : prefix + "/" + dataDir;
        const QString exe = prefix + "/bin/lanternwise";
        const QString handler = usesInstalled ? "app.lanternwise.LanternWise.desktop" : "lanternwise.desktop";

        // "/nowhere" comes first so that the search has to go on past a directory that does not
        // match.
        QCOMPARE(installedDesktopEntry(exe, {"/nowhere", searched}).isEmpty(), !usesInstalled);
        // The window names the same entry as the handler (the Wayland app id).
        QCOMPARE(desktopEntryId(exe, {"/nowhere", searched}) + ".desktop", handler);
        QVERIFY(registerLinuxUrlScheme(paths({"/nowhere", searched}), exe));
        QCOMPARE(QFile::exists(entryPath()), !usesInstalled);
        QCOMPARE(readText(paths().mimeappsList), "[Default Applications]\n"
                                                 "x-scheme-handler/lanternwise=" +
                                                     handler +
                                                     "\n"
                                                     "\n"
                                                     "[Added Associations]\n"
                                                     "x-scheme-handler/lanternwise=" +
                                                     handler + ";\n");
        // The second call finds everything up to date in both cases, including the one where no
        // per-user entry exists.
        QVERIFY(!registerLinuxUrlScheme(paths({"/nowhere", searched}), exe));
    }

    void aBuildTreeHasNoInstalledEntry() {
        // An executable whose ../share holds no entry of this application.
        const QString prefix = installPrefix("other");
        // Only the entry goes; share/applications remains, so the result must depend on the file
        // and not on the directory.
        QFile::remove(prefix + "/share/applications/app.lanternwise.LanternWise.desktop");
        QVERIFY(installedDesktopEntry(prefix + "/bin/lanternwise", {prefix + "/share"}).isEmpty());
        // Nothing was created below build, so the lookup also has to cope with paths that do not
        // exist.
        QVERIFY(installedDesktopEntry(dir.path() + "/build/runner/LanternWise", {dir.path() + "/build/share"})
                    .isEmpty());
    }

    void execLineQuotesReservedCharacters_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/lw/LanternWise"
                               << "/opt/lw/LanternWise %u";
        QTest::newRow("space") << "/home/a b/LanternWise"
                               << "\"/home/a b/LanternWise\" %u";
        // Inside the quotes, $ and " each need a backslash, and the desktop file's own string
        // escaping doubles it. The path /x/$HOME"/LW therefore becomes "/x/\\$HOME\\"/LW" in the
        // file.
        QTest::newRow("dollar and quote") << "/x/$HOME\"/LW"
                                          << "\"/x/\\\\$HOME\\\\\"/LW\" %u";
        // A single % would start a field code such as %u, so it is doubled. It does not cause
        // quoting by itself.
        QTest::newRow("percent") << "/x/100%/LW"
                                 << "/x/100%%/LW %u";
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
        // False is also the answer for an up-to-date handler, so the log record checked below is
        // what tells a failure apart.
        QVERIFY(!registerLinuxUrlScheme(paths(), "/opt/lanternwise/LanternWise"));
        LogRoot::setSink({});
        // One failed registration gives exactly one record, from whatever logger.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].loggerName, QStringLiteral("LinuxProtocolHelper"));
        QCOMPARE(records[0].level, LogLevel::Warning);
        QCOMPARE(records[0].message, QStringLiteral("Failed to register Linux protocol"));
    }
};

QTEST_GUILESS_MAIN(TestLinuxUrlScheme)
#include "tst_linuxurlscheme.moc"

// SPDX-License-Identifier: MIT
#include "runner/desktop/XdgAutostart.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace lw;

namespace {

// Reads an Exec value back the way a desktop launcher does: string-value escapes first,
// then the quoting rules, then "%%" to "%". Fails the test on anything a launcher would
// reject (an unquoted reserved character, a field code, an unterminated quote).
QStringList launcherArguments(const QString& value) {
    // Undoes the string-value layer first, since a backslash is escaped once for quoting and again
    // for the file. Four backslashes in the entry become two here and one after the quoting pass.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash with nothing after it fails the length check and is copied as it stands, for
        // the next pass to judge. An escape other than n, t, r or s gives the character itself.
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u'n'   ? u'\n'
                         : next == u't' ? u'\t'
                         : next == u'r' ? u'\r'
                         : next == u's' ? u' '
                                        : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList args;
    QString current;
    // Tells an empty argument from none: a pair of quotes sets this while current stays empty, so
    // "" is appended as an empty string, while a run of spaces appends nothing.
    bool inArg = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (c == u'"') {
            inArg = true;
            // Stops with i on the closing quote, which the outer loop then steps over. The
            // argument stays open, so "a"b reads as the single argument ab.
            for (++i; i < unescaped.size() && unescaped[i] != u'"'; ++i) {
                if (unescaped[i] == u'\\') {
                    ++i;
                    // The bound is tested before the character is read, so a backslash at the very
                    // end is reported and not read past.
                    if (i >= unescaped.size() || !QStringLiteral("\"`$\\").contains(unescaped[i]))
                        return {QStringLiteral("<bad escape>")};
                }
                current += unescaped[i];
            }
            if (i >= unescaped.size())
                return {QStringLiteral("<unterminated>")};
        } else if (c == u' ') {
            if (inArg)
                args.append(current);
            current.clear();
            inArg = false;
        } else {
            // A percent sign is not in this set because it is legal outside quotes; the last pass
            // decides whether it is doubled.
            if (QStringLiteral("\t\n'\\><~|&;$*?#()`\"").contains(c))
                return {QStringLiteral("<unquoted reserved>")};
            current += c;
            inArg = true;
        }
    }
    // The last argument has no space after it to close it.
    if (inArg)
        args.append(current);
    // Runs after splitting, on each argument alone: 100%%f becomes 100%f, while 100%f returns the
    // marker. Each marker is a list of one string, so it can't equal the two-element lists the
    // tests compare with.
    for (QString& arg : args) {
        QString out;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] == u'%') {
                if (i + 1 < arg.size() && arg[i + 1] == u'%') {
                    out += u'%';
                    ++i;
                } else {
                    return {QStringLiteral("<field code>")};
                }
            } else {
                out += arg[i];
            }
        }
        arg = out;
    }
    return args;
}

// Gives the still escaped text after the first line that starts with "Exec=" (5 characters), or an
// empty string when there is none, which launcherArguments turns into an empty list.
QString execLineOf(const QString& text) {
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    return {};
}

} // namespace

class TestXdgAutostart : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The entry as the desktop's own validator reads it, naming the installed icon.
    void theEntryPassesTheDesktopValidator() {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (desktop-file-utils: scripts/install-deps --test)");
        QTemporaryDir dir;
        const XdgAutostart autostart(dir.path(), QStringLiteral("LanternWise"),
                                     QStringLiteral("/usr/bin/lanternwise"));
        autostart.setEnabled(true);
        QProcess validate;
        // Puts standard error into the same stream as standard output, so that readAll gets
        // whatever the validator prints.
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {autostart.entryPath()});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray said = validate.readAll().trimmed();
        // Output fails the test even with exit code 0, so a mere hint or warning counts; the
        // message shows it together with the entry.
        QVERIFY2(validate.exitCode() == 0 && said.isEmpty(),
                 qPrintable(QString::fromUtf8(said) + u'\n' + autostart.entryText()));
        QVERIFY(autostart.entryText().contains(QStringLiteral("\nIcon=app.lanternwise.LanternWise\n")));
    }

    // The rows take characters that mean something to at least one of the three layers
    // launcherArguments undoes; the last row mixes several, where a wrong order of escaping would
    // show.
    void execLineRoundTrips_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/LanternWise");
        QTest::newRow("space") << QStringLiteral("/opt/Lantern Wise/bin/LanternWise");
        QTest::newRow("double quote") << QStringLiteral("/opt/a\"b/LanternWise");
        QTest::newRow("single quote") << QStringLiteral("/home/o'neil/LanternWise");
        QTest::newRow("dollar") << QStringLiteral("/opt/$HOME/LanternWise");
        QTest::newRow("backslash") << QStringLiteral("/opt/back\\slash/LanternWise");
        QTest::newRow("percent") << QStringLiteral("/opt/100%f/LanternWise");
        QTest::newRow("backtick and semicolon") << QStringLiteral("/opt/`id`;rm/LanternWise");
        QTest::newRow("everything") << QStringLiteral("/tmp/My \"Apps\" $x \\y %u/Lantern Wise");
    }
    void execLineRoundTrips() {
        QFETCH(QString, path);
        // The directory need not exist, as only the text is asked for and setEnabled is not
        // called.
        const XdgAutostart autostart(QStringLiteral("/nonexistent"), QStringLiteral("LanternWise"), path);
        const QString exec = execLineOf(autostart.entryText());
        QVERIFY(!exec.isEmpty());
        QVERIFY2(!exec.contains(u'\n'), qPrintable(exec));
        // Two elements exactly: a path with a space must not split, and -startup must not be glued
        // to it.
        QCOMPARE(launcherArguments(exec), (QStringList{path, QStringLiteral("-startup")}));
    }

    void onWritesTheEntryAndOffRemovesIt() {
        QTemporaryDir dir;
        // Neither config nor autostart exists in the fresh temporary directory, so setEnabled has
        // to create both levels.
        const QString autostartDir = dir.filePath(QStringLiteral("config/autostart"));
        const QString exe = QStringLiteral("/opt/Lantern Wise/$bin\\%/LanternWise");
        const XdgAutostart autostart(autostartDir, QStringLiteral("LanternWise"), exe);
        QVERIFY(!autostart.isEnabled());

        autostart.setEnabled(true);
        QCOMPARE(autostart.entryPath(), autostartDir + QStringLiteral("/LanternWise.desktop"));
        QVERIFY(autostart.isEnabled());
        QFile file(autostart.entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
        // Parses what was read from the disk, not entryText(), so the written bytes are covered
        // too.
        QCOMPARE(launcherArguments(execLineOf(text)), (QStringList{exe, QStringLiteral("-startup")}));

        autostart.setEnabled(true); // already on: stays
        QVERIFY(autostart.isEnabled());
        autostart.setEnabled(false);
        QVERIFY(!QFile::exists(autostart.entryPath()));
        QVERIFY(!autostart.isEnabled());
        // No check follows; an exception thrown here would fail the test.
        autostart.setEnabled(false); // already off: nothing to do
    }

    void hiddenEntryCountsAsOff() {
        QTemporaryDir dir;
        const XdgAutostart autostart(dir.path(), QStringLiteral("LanternWise"), QStringLiteral("/usr/bin/x"));
        QFile file(autostart.entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n");
        // Closing flushes the buffered text, so isEnabled() finds the whole entry with its Hidden
        // line and not an empty file.
        file.close();
        QVERIFY(!autostart.isEnabled());
    }

    void defaultDirectoryFollowsXdgConfigHome() {
        QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        QCOMPARE(XdgAutostart::defaultDirectory(), dir.path() + QStringLiteral("/autostart"));
    }

    void unwritableDirectoryThrows() {
        QTemporaryDir dir;
        // A plain file stands where a parent directory is needed. Creating a directory below it
        // fails even for root, whom permission bits would not stop.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const XdgAutostart autostart(dir.filePath(QStringLiteral("file/autostart")),
                                     QStringLiteral("LanternWise"), QStringLiteral("/usr/bin/x"));
        QVERIFY_THROWS_EXCEPTION(std::exception, autostart.setEnabled(true));
    }
};

QTEST_GUILESS_MAIN(TestXdgAutostart)
#include "tst_xdgautostart.moc"

// SPDX-License-Identifier: MIT
// A start-up that fails on the library file, seen from outside as a user starting the
// real executable from a launcher would: the process stays and maps a window (the error
// and the file's path), leaves the file exactly as it was, and ends with exit code 1 when
// that window is closed.
#include "tests/runner/X11Probe.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using lw::test::X11Probe;

namespace {

// Empty means the file could not be opened; even a file of zero bytes gives a digest of 32 bytes.
QByteArray hashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestStartupFailureX11 : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void failedStartShowsAWindow_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << QStringLiteral("text");
        QTest::newRow("schema version 7") << QStringLiteral("version7");
    }
    void failedStartShowsAWindow() {
        QFETCH(QString, kind);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString dataDir = home.filePath(QStringLiteral("data/LanternWise"));
        QVERIFY(QDir().mkpath(dataDir));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("run"))));
        // The XDG rules want the runtime folder open to its owner alone, and mkpath() leaves its
        // mode to the umask.
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString library = QDir(dataDir).filePath(QStringLiteral("lantern_wise.db"));
        if (kind == QLatin1String("text")) {
            QFile file(library);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 36 bytes repeated 200 times make 7200, well past SQLite's 100-byte header, so it is
            // the content that fails and not a file too short to judge.
            file.write(QByteArray("These are my notes, not a database.\n").repeated(200));
        } else {
            // A valid database that differs in its version number. Without the sqlite3 command the
            // wait below returns false and the row fails.
            QProcess sqlite;
            sqlite.start(QStringLiteral("sqlite3"),
                         {library, QStringLiteral("CREATE TABLE notes(x); PRAGMA user_version = 7;")});
            QVERIFY(sqlite.waitForFinished(10000));
            QCOMPARE(sqlite.exitCode(), 0);
        }
        const QByteArray before = hashOf(library);
        const QDateTime modifiedBefore = QFileInfo(library).lastModified();
        // Two failed reads would compare as equal at the end, so the first hash must be a real
        // one.
        QVERIFY(!before.isEmpty());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        // The probe sees X11 windows, so the application must not choose another platform from the
        // session it inherits.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess app;
        app.setProcessEnvironment(env);
        // readAll() reads standard output, so log lines sent to standard error have to be merged
        // into it.
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(qEnvironmentVariable("LW_RUNNER"), QStringList{});
        QVERIFY(app.waitForStarted(5000));

        X11Probe probe;
        QVERIFY(probe.isConnected());
        std::optional<X11Probe::WindowInfo> window;
        QElapsedTimer clock;
        clock.start();
        // A window, an ended process or 60 s ends the wait; the checks further down tell which it
        // was. qWait() runs the event loop, which lets QProcess notice an exit.
        while (!window && app.state() == QProcess::Running && clock.elapsed() < 60000) {
            QTest::qWait(100);
            window = probe.findMapped(QStringLiteral("LanternWise"), app.processId());
        }
        // The log names the failure and the file before the window maps.
        QByteArray log = app.readAll();
        // The clock is not restarted: a window found after 15 s leaves 45 s for the log. Output
        // can arrive in pieces, so the search runs over all of it so far.
        while (!(log.contains("Start-up failed") && log.contains(library.toUtf8())) &&
               app.state() == QProcess::Running && clock.elapsed() < 60000) {
            app.waitForReadyRead(100);
            log += app.readAll();
        }
        // Checked before the window, so that an early exit is reported as such and not as a
        // missing window.
        QVERIFY2(app.state() == QProcess::Running, "the process ended instead of showing why");
        QVERIFY2(window, "no window mapped");
        QVERIFY2(log.contains("Start-up failed"), log.constData());
        QVERIFY2(log.contains(library.toUtf8()), log.constData());

        probe.requestClose(window->id);
        QVERIFY(app.waitForFinished(30000));
        // The exit code means something only after a normal exit.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        // Compared once the process is gone, so a write during its shutdown counts too. The
        // modification time below also shows a rewrite with the same bytes.
        QCOMPARE(hashOf(library), before);
        QCOMPARE(QFileInfo(library).lastModified(), modifiedBefore);
        QVERIFY(!QFile::exists(library + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(library + QStringLiteral("-journal")));
    }
};

int runStartupFailureTests(int argc, char** argv) {
    TestStartupFailureX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "x11_startupfailure.moc"

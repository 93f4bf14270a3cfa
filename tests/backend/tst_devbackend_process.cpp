// SPDX-License-Identifier: MIT
// The lw-devbackend program as a user runs it: it starts PostgreSQL in the directory it
// is given (as root through the postgres user, otherwise as the user itself), prints
// the build settings, answers on loopback and stops PostgreSQL when it is told to end;
// an older backend (migrations stopped at a number) is updated in place by a later start,
// and refused on a directory that a newer version migrated.
#include "tests/backend/HttpProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

class TestDevBackendProcess : public QObject {
    Q_OBJECT

    struct Run {
        QString output;
        QString url;
        QString key;
    };

    // Starts the program on <dir>/data and returns what it printed until it is ready.
    static QString startProgram(QProcess& process, const QString& program, const QString& dir,
                                const QString& migrations, const QStringList& more = {}) {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, QStringList{"--dir", dir + "/data", "--port", "0", "--ephemeral",
                                           "--migrations", migrations} +
                                   more);
        if (!process.waitForStarted(10000))
            return process.errorString();
        QString output;
        while (!output.contains("Stop with") && process.state() == QProcess::Running)
            if (process.waitForReadyRead(60000))
                output += QString::fromUtf8(process.readAllStandardOutput());
        return output;
    }

    static pid_t serverPid(const QString& dir) {
        QFile file(dir + "/data/pgdata/postmaster.pid");
        return file.open(QIODevice::ReadOnly) ? static_cast<pid_t>(file.readLine().trimmed().toLongLong())
                                              : 0;
    }

    static bool endsWithin(pid_t pid, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (::kill(pid, 0) == 0 && clock.elapsed() < ms)
            QTest::qWait(50);
        return ::kill(pid, 0) != 0;
    }

    // Starts the program, waits for its settings, checks that it answers, then ends it
    // with SIGTERM and checks that PostgreSQL has stopped.
    static void runOnce(const QString& program, const QString& dir, const QString& migrations,
                        std::optional<uid_t> asUser, std::optional<gid_t> asGroup,
                        const QString& expectedServerUser) {
        QProcess process;
        if (asUser) {
            const uid_t uid = *asUser;
            const gid_t gid = *asGroup;
            process.setChildProcessModifier([uid, gid] {
                if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                    _exit(126);
            });
        }
        const QString output = startProgram(process, program, dir, migrations);
        QVERIFY2(output.contains("Stop with"),
                 qPrintable(output + QString::fromUtf8(process.readAllStandardError())));
        QVERIFY2(output.contains("server runs as " + expectedServerUser), qPrintable(output));
        const QString url = QRegularExpression("backend address\\s+(\\S+)").match(output).captured(1);
        const QString key = QRegularExpression("publishable key\\s+(\\S+)").match(output).captured(1);
        QVERIFY(url.startsWith("http://127.0.0.1:"));
        QCOMPARE(key.size(), 46);
        QVERIFY(output.contains("-DLW_BACKEND_URL=" + url + " -DLW_BACKEND_PUBLISHABLE_KEY=" + key +
                                " -DLW_SYNC_ENDPOINT=" + url));

        lw::test::HttpProbe http;
        http.base = url;
        http.apikey = key.toUtf8();
        QCOMPARE(http.send("GET", "/auth/v1/health").status, 200);
        const auto signup =
            http.send("POST", "/auth/v1/signup", R"({"email":"p@example.test","password":"secret-pass"})");
        QCOMPARE(signup.status, 200);

        const QString pidFile = dir + "/data/pgdata/postmaster.pid";
        QVERIFY(QFileInfo::exists(pidFile));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(dir + "/data/pgdata").constData(), &st), 0);
        const passwd* pw =
            getpwnam(qPrintable(expectedServerUser == "postgres" ? QString("postgres") : QString()));
        if (pw)
            QCOMPARE(st.st_uid, pw->pw_uid);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(!QFileInfo::exists(pidFile), "PostgreSQL is still running");
    }

  private Q_SLOTS:
    void startsAsRootThroughThePostgresUser() {
        if (geteuid() != 0)
            QSKIP("needs root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The server user must be able to pass through the directory above its own.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
        runOnce(QStringLiteral(LW_DEVBACKEND_PROGRAM), dir.path(), QStringLiteral(LW_BACKEND_MIGRATIONS_DIR),
                std::nullopt, std::nullopt, "postgres");
    }

    void startsAsAnOrdinaryUser() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (geteuid() != 0) {
            runOnce(QStringLiteral(LW_DEVBACKEND_PROGRAM), dir.path(),
                    QStringLiteral(LW_BACKEND_MIGRATIONS_DIR), std::nullopt, std::nullopt, "this user");
            return;
        }
        // As root: run the program as the (unprivileged) postgres user, from copies it can
        // reach whatever the permissions of the build tree are.
        const passwd* pw = getpwnam("postgres");
        if (!pw)
            QSKIP("no unprivileged user to run as");
        const QString program = dir.path() + "/lw-devbackend";
        QVERIFY(QFile::copy(QStringLiteral(LW_DEVBACKEND_PROGRAM), program));
        QVERIFY(QDir().mkpath(dir.path() + "/migrations"));
        for (const QString& name :
             QDir(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR)).entryList({"*.sql"}, QDir::Files))
            QVERIFY(QFile::copy(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR) + "/" + name,
                                dir.path() + "/migrations/" + name));
        for (const QString& path : {dir.path(), program, dir.path() + "/migrations"})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid), 0);
        runOnce(program, dir.path(), dir.path() + "/migrations", pw->pw_uid, pw->pw_gid, "this user");
    }

    // Killed without a chance to stop it, the program takes its PostgreSQL server along;
    // a server that outlived an earlier run anyway (started by hand here) is stopped by
    // the next start on the directory, which then runs its own.
    void serverLivesNoLongerThanTheProgram() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
        const QString program = QStringLiteral(LW_DEVBACKEND_PROGRAM);
        const QString migrations = QStringLiteral(LW_BACKEND_MIGRATIONS_DIR);
        {
            QProcess process;
            QVERIFY(startProgram(process, program, dir.path(), migrations).contains("Stop with"));
            const pid_t server = serverPid(dir.path());
            QVERIFY(server > 0);
            ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
            QVERIFY(process.waitForFinished(10000));
            QVERIFY2(endsWithin(server, 30000), "PostgreSQL outlived the killed program");
        }

        QProcess leftover;
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            QVERIFY(pw);
            const uid_t uid = pw->pw_uid;
            const gid_t gid = pw->pw_gid;
            leftover.setChildProcessModifier([uid, gid] {
                if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                    _exit(126);
            });
        }
        QString postgres;
        for (const QString& version :
             QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            postgres = "/usr/lib/postgresql/" + version + "/bin/postgres";
        leftover.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        leftover.start(postgres, {"-D", dir.path() + "/data/pgdata", "-k", dir.path() + "/data/run", "-p",
                                  "5432", "-c", "listen_addresses="});
        QVERIFY(leftover.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        while (serverPid(dir.path()) != static_cast<pid_t>(leftover.processId()) && clock.elapsed() < 30000)
            QTest::qWait(50);
        QCOMPARE(serverPid(dir.path()), static_cast<pid_t>(leftover.processId()));

        QProcess process;
        const QString output = startProgram(process, program, dir.path(), migrations);
        QVERIFY2(output.contains("Stop with"),
                 qPrintable(output + QString::fromUtf8(process.readAllStandardError())));
        QVERIFY2(output.contains(
                     QStringLiteral("Stopped the PostgreSQL server (pid %1)").arg(leftover.processId())),
                 qPrintable(output));
        QVERIFY(leftover.waitForFinished(10000));
        QVERIFY(serverPid(dir.path()) > 0);
        QVERIFY(serverPid(dir.path()) != static_cast<pid_t>(leftover.processId()));
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(30000));
    }

    void olderVersionRefusesADirectoryANewerOneMigrated() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
        const QString program = QStringLiteral(LW_DEVBACKEND_PROGRAM);
        const QString migrations = QStringLiteral(LW_BACKEND_MIGRATIONS_DIR);
        const auto startAndStop = [&](const QStringList& more) {
            QProcess process;
            const QString output = startProgram(process, program, dir.path(), migrations, more);
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
            process.waitForFinished(30000);
            return output;
        };
        // At 0005, then updated in place.
        QVERIFY(startAndStop({"--migrations-up-to", "5"}).contains("Stop with"));
        QVERIFY(startAndStop({}).contains("Stop with"));
        // Back at 0005: refused, naming the directory and what it has.
        QProcess older;
        older.start(program, {"--dir", dir.path() + "/data", "--port", "0", "--ephemeral", "--migrations",
                              migrations, "--migrations-up-to", "5"});
        QVERIFY(older.waitForFinished(60000));
        const QString error = QString::fromUtf8(older.readAllStandardError());
        QCOMPARE(older.exitCode(), 1);
        QVERIFY2(error.contains(dir.path() + "/data: the database was migrated by a newer version"),
                 qPrintable(error));
        QVERIFY2(error.contains("0006_field_versions.sql"), qPrintable(error));
        QVERIFY2(error.contains("its last migration is 0005_upload_transaction.sql"), qPrintable(error));
        QVERIFY2(!QFileInfo::exists(dir.path() + "/data/pgdata/postmaster.pid"),
                 "PostgreSQL is still running");
        // The directory still serves the newer version.
        QVERIFY(startAndStop({}).contains("Stop with"));
    }
};

QTEST_GUILESS_MAIN(TestDevBackendProcess)
#include "tst_devbackend_process.moc"

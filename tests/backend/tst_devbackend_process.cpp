// SPDX-License-Identifier: MIT
// The lw-devbackend program as a user runs it: it starts PostgreSQL in the directory it
// is given (as root through the postgres user, otherwise as the user itself), prints
// the build settings, answers on loopback and stops PostgreSQL when it is told to end.
#include "tests/backend/HttpProbe.h"

#include <QDir>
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

    // Starts the program, waits for its settings, checks that it answers, then ends it
    // with SIGTERM and checks that PostgreSQL has stopped.
    static void runOnce(const QString& program, const QString& dir, const QString& migrations, std::optional<uid_t> asUser,
                        std::optional<gid_t> asGroup, const QString& expectedServerUser) {
        QProcess process;
        if (asUser) {
            const uid_t uid = *asUser;
            const gid_t gid = *asGroup;
            process.setChildProcessModifier([uid, gid] {
                if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                    _exit(126);
            });
        }
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, {"--dir", dir + "/data", "--port", "0", "--ephemeral", "--migrations", migrations});
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        QString output;
        while (!output.contains("Stop with") && process.state() == QProcess::Running)
            if (process.waitForReadyRead(60000))
                output += QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(output.contains("Stop with"), qPrintable(output + QString::fromUtf8(process.readAllStandardError())));
        QVERIFY2(output.contains("server runs as " + expectedServerUser), qPrintable(output));
        const QString url = QRegularExpression("backend address\\s+(\\S+)").match(output).captured(1);
        const QString key = QRegularExpression("publishable key\\s+(\\S+)").match(output).captured(1);
        QVERIFY(url.startsWith("http://127.0.0.1:"));
        QCOMPARE(key.size(), 46);
        QVERIFY(output.contains("-DLW_BACKEND_URL=" + url + " -DLW_BACKEND_PUBLISHABLE_KEY=" + key + " -DLW_SYNC_ENDPOINT=" + url));

        lw::test::HttpProbe http;
        http.base = url;
        http.apikey = key.toUtf8();
        QCOMPARE(http.send("GET", "/auth/v1/health").status, 200);
        const auto signup = http.send("POST", "/auth/v1/signup", R"({"email":"p@example.test","password":"secret-pass"})");
        QCOMPARE(signup.status, 200);

        const QString pidFile = dir + "/data/pgdata/postmaster.pid";
        QVERIFY(QFileInfo::exists(pidFile));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(dir + "/data/pgdata").constData(), &st), 0);
        const passwd* pw = getpwnam(qPrintable(expectedServerUser == "postgres" ? QString("postgres") : QString()));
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
        runOnce(QStringLiteral(LW_DEVBACKEND_PROGRAM), dir.path(), QStringLiteral(LW_BACKEND_MIGRATIONS_DIR), std::nullopt,
                std::nullopt, "postgres");
    }

    void startsAsAnOrdinaryUser() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (geteuid() != 0) {
            runOnce(QStringLiteral(LW_DEVBACKEND_PROGRAM), dir.path(), QStringLiteral(LW_BACKEND_MIGRATIONS_DIR), std::nullopt,
                    std::nullopt, "this user");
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
        for (const QString& name : QDir(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR)).entryList({"*.sql"}, QDir::Files))
            QVERIFY(QFile::copy(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR) + "/" + name, dir.path() + "/migrations/" + name));
        for (const QString& path : {dir.path(), program, dir.path() + "/migrations"})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid), 0);
        runOnce(program, dir.path(), dir.path() + "/migrations", pw->pw_uid, pw->pw_gid, "this user");
    }
};

QTEST_GUILESS_MAIN(TestDevBackendProcess)
#include "tst_devbackend_process.moc"

// SPDX-License-Identifier: MIT
// One instance per user: a later start hands its arguments to the running instance, a
// socket left behind by a crashed instance is taken over, an instance that accepts but
// does not answer is never replaced, and malformed or oversized messages are dropped
// without an activation.
#include "runner/SingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <thread>

#include <signal.h>
#include <sys/stat.h>

using lw::SingleInstance;
using Contact = SingleInstance::Contact;
using Claim = SingleInstance::Claim;

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    [[nodiscard]] QString name() const { return m_dir.filePath(QStringLiteral("instance")); }

    // A later start runs on its own thread: its blocking calls need the running
    // instance's event loop to go on.
    std::future<bool> startLater(QStringList arguments) {
        return std::async(std::launch::async, [name = name(), arguments] {
            SingleInstance later(name);
            return later.contactRunningInstance(arguments, 3000) == Contact::Forwarded;
        });
    }

    template <typename T> static T waitFor(std::future<T>& result) {
        QElapsedTimer clock;
        clock.start();
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               clock.elapsed() < 5000)
            QTest::qWait(10);
        return result.get();
    }

    // Sends raw bytes as a later start would and tells whether the instance answered.
    bool sendRaw(const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(name());
        if (!socket.waitForConnected(1000))
            return false;
        socket.write(bytes);
        socket.flush();
        QElapsedTimer clock;
        clock.start();
        while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() == 0 &&
               clock.elapsed() < 1000)
            QTest::qWait(10);
        return socket.readAll() == "ok\n";
    }

  private Q_SLOTS:
    void laterStartHandsOverItsArguments() {
        SingleInstance running(name());
        QCOMPARE(running.listen(), SingleInstance::Listen::Listening);
        QSignalSpy activated(&running, &lw::InstanceActivation::activated);

        const QStringList arguments{QStringLiteral("lanternwise://login-callback?code=a b"),
                                    QStringLiteral("-v")};
        auto result = startLater(arguments);
        QVERIFY(waitFor(result));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toStringList(), arguments);

        auto empty = startLater({});
        QVERIFY(waitFor(empty));
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(activated.last().first().toStringList(), QStringList());
    }

    void withoutARunningInstanceTheStartGoesOn() {
        SingleInstance alone(name());
        QCOMPARE(alone.contactRunningInstance({QStringLiteral("x")}, 200), Contact::NoInstance);
        QCOMPARE(alone.claim({QStringLiteral("x")}, 3, 200), Claim::Primary);
        auto result = startLater({QStringLiteral("y")});
        QVERIFY(waitFor(result));
    }

    void socketLeftByACrashedInstanceIsTakenOver() {
        {
            SingleInstance crashed(name());
            QCOMPARE(crashed.listen(), SingleInstance::Listen::Listening);
        }
        // QLocalServer removes its file when closed; a crash does not.
        QFile leftover(name());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        SingleInstance next(name());
        QCOMPARE(next.claim({}, 3, 200), Claim::Primary);
        auto result = startLater({QStringLiteral("again")});
        QVERIFY(waitFor(result));
    }

    // An instance that accepts connections but does not answer (here: one that never
    // reads them) is running: a later start retries, gives up, and leaves its socket
    // alone instead of starting a second instance.
    void slowInstanceIsNotTakenOver() {
        QLocalServer silent;
        QVERIFY(silent.listen(name()));
        auto later = std::async(std::launch::async, [name = name()] {
            SingleInstance next(name);
            return next.claim({QStringLiteral("again")}, 2, 300);
        });
        QCOMPARE(waitFor(later), Claim::Unresponsive);
        QVERIFY(silent.isListening());
        QLocalSocket socket;
        socket.connectToServer(name());
        QVERIFY(socket.waitForConnected(500));
        QVERIFY(silent.waitForNewConnection(500));
    }

    // The same with the real executable: a running instance stopped with SIGSTOP while a
    // second one starts. The second ends (code 1) without touching the socket; once the
    // first goes on, it is reachable again and a third start hands over to it.
    void stoppedInstanceKeepsItsPlace() {
        const QString runner = qEnvironmentVariable("LW_RUNNER");
        if (runner.isEmpty())
            QSKIP("LW_RUNNER is not set");
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QFile::setPermissions(runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString socketPath = runtime.filePath(QStringLiteral("LanternWise.instance"));
        const auto start = [&](QProcess& p) {
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(runner, {QStringLiteral("-startup")});
            return p.waitForStarted(5000);
        };

        QProcess first;
        QVERIFY(start(first));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath), 15000);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(socketPath).constData(), &before), 0);
        // Let the first finish its start-up before it is stopped.
        QTest::qWait(500);
        QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);

        QProcess second;
        QVERIFY(start(second));
        const bool ended = second.waitForFinished(15000);
        ::kill(pid_t(first.processId()), SIGCONT);
        QVERIFY2(ended, "the second start kept running beside the stopped first one");
        QCOMPARE(second.exitCode(), 1);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(socketPath).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess third;
        QVERIFY(start(third));
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        if (!first.waitForFinished(5000))
            first.kill();
    }

    void malformedMessagesActivateNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("hello\n");
        QTest::newRow("object instead of list") << QByteArray("{\"a\":1}\n");
        QTest::newRow("list of numbers") << QByteArray("[1,2]\n");
        QTest::newRow("no end of line, too long") << QByteArray(SingleInstance::kMaxMessageBytes + 10, 'a');
    }

    void malformedMessagesActivateNothing() {
        QFETCH(QByteArray, bytes);
        SingleInstance running(name());
        QCOMPARE(running.listen(), SingleInstance::Listen::Listening);
        QSignalSpy activated(&running, &lw::InstanceActivation::activated);
        QVERIFY(!sendRaw(bytes));
        QTest::qWait(50);
        QCOMPARE(activated.size(), 0);
        // The instance still serves a well-formed start afterwards.
        QVERIFY(sendRaw("[\"ok\"]\n"));
        QTRY_COMPARE(activated.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

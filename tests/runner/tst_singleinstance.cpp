// SPDX-License-Identifier: MIT
// One instance per user: a later start hands its arguments to the running instance, a
// socket left behind by a crashed instance is taken over, and malformed or oversized
// messages are dropped without an activation.
#include "runner/SingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <thread>

using lw::SingleInstance;

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    [[nodiscard]] QString name() const { return m_dir.filePath(QStringLiteral("instance")); }

    // A later start runs on its own thread: its blocking calls need the running
    // instance's event loop to go on.
    std::future<bool> startLater(QStringList arguments) {
        return std::async(std::launch::async, [name = name(), arguments] {
            SingleInstance later(name);
            return later.forwardToRunningInstance(arguments, 3000);
        });
    }

    static bool waitFor(std::future<bool>& result) {
        QElapsedTimer clock;
        clock.start();
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && clock.elapsed() < 5000)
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
        while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() == 0 && clock.elapsed() < 1000)
            QTest::qWait(10);
        return socket.readAll() == "ok\n";
    }

private Q_SLOTS:
    void laterStartHandsOverItsArguments() {
        SingleInstance running(name());
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &lw::InstanceActivation::activated);

        const QStringList arguments{QStringLiteral("lanternwise://login-callback?code=a b"), QStringLiteral("-v")};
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
        QVERIFY(!alone.forwardToRunningInstance({QStringLiteral("x")}, 200));
    }

    void socketLeftByACrashedInstanceIsTakenOver() {
        {
            SingleInstance crashed(name());
            QVERIFY(crashed.listen());
        }
        // QLocalServer removes its file when closed; a crash does not.
        QFile leftover(name());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        SingleInstance next(name());
        QVERIFY(!next.forwardToRunningInstance({}, 200));
        QVERIFY(next.listen());
        auto result = startLater({QStringLiteral("again")});
        QVERIFY(waitFor(result));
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
        QVERIFY(running.listen());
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

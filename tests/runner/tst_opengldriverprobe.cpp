// SPDX-License-Identifier: MIT
// While the driver is asked on the second thread, the main thread serves what other threads
// post to it (the QML type loader blocks until the main thread has run its calls), but no
// socket: a second instance's connection waits until the application can answer it.
#include "runner/OpenGlDriverProbe.h"

#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUuid>

using namespace lw;

class TestOpenGlDriverProbe : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void servesCallsPostedToTheMainThread() {
        QObject mainThreadObject;
        QSemaphore served;
        bool answered = false;
        OpenGlDriverProbe probe([&] {
            QMetaObject::invokeMethod(
                &mainThreadObject, [&] { served.release(); }, Qt::QueuedConnection);
            // A probe that did not serve the call would leave this thread waiting.
            answered = served.tryAcquire(1, 10000);
        });
        probe.wait();
        QVERIFY(answered);
    }

    void leavesSocketsForLater() {
        QLocalServer server;
        QVERIFY(server.listen(QStringLiteral("lw-probe-") + QUuid::createUuid().toString(QUuid::Id128)));
        QSignalSpy connections(&server, &QLocalServer::newConnection);
        OpenGlDriverProbe probe([name = server.fullServerName()] {
            QLocalSocket client;
            client.connectToServer(name);
            client.waitForConnected(2000);
            QThread::msleep(200);
        });
        probe.wait();
        QCOMPARE(connections.count(), 0);
        QTRY_COMPARE(connections.count(), 1);
    }

    void asksOnlyWhereQtQuickDrawsThroughOpenGl_data() {
        QTest::addColumn<QByteArray>("backend");
        QTest::addColumn<bool>("asks");
        QTest::newRow("default") << QByteArray() << true;
        QTest::newRow("rhi") << QByteArray("rhi") << true;
        QTest::newRow("software") << QByteArray("software") << false;
        QTest::newRow("openvg") << QByteArray("openvg") << false;
    }
    void asksOnlyWhereQtQuickDrawsThroughOpenGl() {
        QFETCH(QByteArray, backend);
        QFETCH(bool, asks);
        if (backend.isEmpty())
            qunsetenv("QT_QUICK_BACKEND");
        else
            qputenv("QT_QUICK_BACKEND", backend);
        QCOMPARE(OpenGlDriverProbe::drawsThroughOpenGl(), asks);
        qunsetenv("QT_QUICK_BACKEND");
    }

    // A start at login leaves the driver to the first frame: Qt answers the window's own
    // question without a context, and only for it; programs the application starts later
    // ask their own drivers, and a user's own setting stays.
    void leavesTheDriverToTheFirstFrameForTheWindowOnly() {
        const char* variable = "QT_OPENGL_NO_SANITY_CHECK";
        qunsetenv(variable);
        {
            OpenGlDriverProbe probe(OpenGlDriverProbe::When::AtTheFirstFrame);
            probe.wait();
            QVERIFY(qEnvironmentVariableIsSet(variable));
            probe.windowMade();
            QVERIFY(!qEnvironmentVariableIsSet(variable));
        }
        { OpenGlDriverProbe gone(OpenGlDriverProbe::When::AtTheFirstFrame); }
        QVERIFY(!qEnvironmentVariableIsSet(variable));
        qputenv(variable, "1");
        {
            OpenGlDriverProbe probe(OpenGlDriverProbe::When::AtTheFirstFrame);
            probe.windowMade();
        }
        QVERIFY(qEnvironmentVariableIsSet(variable));
        qunsetenv(variable);
    }

    // A driver that answers before wait() is called (its thread has ended by then): wait()
    // still serves the calls the question posted to the main thread before it returns, so
    // none is left for an event loop that does not run yet.
    void waitsForAQuestionAnsweredAtOnce() {
        QObject mainThreadObject;
        QSemaphore asked;
        bool served = false;
        OpenGlDriverProbe probe([&] {
            QMetaObject::invokeMethod(
                &mainThreadObject, [&] { served = true; }, Qt::QueuedConnection);
            asked.release();
        });
        // No event loop here: the posted call waits for wait().
        QVERIFY(asked.tryAcquire(1, 10000));
        QThread::msleep(50);
        QVERIFY(!served);
        probe.wait();
        QVERIFY(served);

        // Without a question wait() has nothing to wait for and returns.
        OpenGlDriverProbe none{std::function<void()>()};
        none.wait();
    }
};

QTEST_MAIN(TestOpenGlDriverProbe)
#include "tst_opengldriverprobe.moc"

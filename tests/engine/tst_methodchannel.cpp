// SPDX-License-Identifier: MIT
#include "engine/channel/MethodChannel.h"
#include "engine/channel/PlatformException.h"
#include "engine/channel/StandardMessageCodec.h"

#include <QDateTime>
#include <QTest>

#include "tests/support/AwaitTask.h"

#include <qcoro/qcorotask.h>

using namespace lw;

namespace {

// Exercises the message codec by itself, then method calls through a MessengerPair that joins an
// app side and a host side within one process. Two MethodChannels of the same name sit on the two
// sides: a call made on one runs the handler set on the other, and its result comes back as a
// value or as a thrown exception. Plain test methods cannot co_await, so this helper drives a task
// to its end and returns its value or rethrows. Tests that look at the state before an answer hold
// on to the task or send instead.
template <typename T> T run(QCoro::Task<T> task) {
    return test::awaitTask(std::move(task));
}

} // namespace

class TestMethodChannel : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The rows sit at the edges: both ends of the 64-bit range, null beside an empty string, text
    // outside ASCII, and 70000 characters, a length that no longer fits in 16 bits (65535 at
    // most).
    void codecRoundTrip_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("int64 max") << QVariant::fromValue(std::numeric_limits<qint64>::max());
        QTest::newRow("int64 min") << QVariant::fromValue(std::numeric_limits<qint64>::min());
        QTest::newRow("double") << QVariant(-0.125);
        QTest::newRow("empty string") << QVariant(QString(""));
        QTest::newRow("unicode string") << QVariant(QStringLiteral("Привет 🌍"));
        QTest::newRow("long string") << QVariant(QString(70000, QLatin1Char('x')));
        QTest::newRow("nested") << QVariant(QVariantMap{
            {QStringLiteral("list"), QVariantList{1, QStringLiteral("a"), QVariant(), QVariantList{}}},
            {QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), 2.5}}},
        });
    }

    void codecRoundTrip() {
        QFETCH(QVariant, value);
        const QVariant back = StandardMessageCodec::decode(StandardMessageCodec::encode(value));
        // Integers come back as 64-bit, so a top-level int is widened before comparing. The 1
        // inside the nested list needs no such step, since QVariant compares numbers by value.
        QCOMPARE(back, value.typeId() == QMetaType::Int ? QVariant::fromValue(qint64(value.toInt())) : value);
        QCOMPARE(back.isNull(), value.isNull());
    }

    // Comparing values would not notice a change of integer type, so the type id itself is
    // checked: an int goes in, a LongLong comes out.
    void integersKeepTheir64BitKind() {
        const QVariant back = StandardMessageCodec::decode(StandardMessageCodec::encode(7));
        QCOMPARE(back.typeId(), int(QMetaType::LongLong));
    }

    // The last row hides the unsupported value in a list, so the refusal must also reach elements
    // and not just the outermost value.
    void codecRefusesWhatItCannotCarry_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("date") << QVariant(QDateTime::currentDateTimeUtc());
        QTest::newRow("bytes") << QVariant(QByteArray("x"));
        QTest::newRow("inside a list") << QVariant(QVariantList{QVariant(QSize(1, 1))});
    }

    void codecRefusesWhatItCannotCarry() {
        QFETCH(QVariant, value);
        QVERIFY_THROWS_EXCEPTION(CodecError, (void)StandardMessageCodec::encode(value));
    }

    void truncatedMessagesAreRejected() {
        const QByteArray bytes =
            StandardMessageCodec::encode(QVariantMap{{QStringLiteral("key"), QStringLiteral("value")}});
        // Each proper prefix must fail, from the empty message up to the one lacking just its last
        // byte.
        for (qsizetype n = 0; n < bytes.size(); ++n)
            QVERIFY_THROWS_EXCEPTION(CodecError, (void)StandardMessageCodec::decode(bytes.left(n)));
        // One byte too many is an error as well: decoding has to use up the message exactly.
        QVERIFY_THROWS_EXCEPTION(CodecError, (void)StandardMessageCodec::decode(bytes + '\0'));
    }

    void callsAnswerValueErrorOrNotImplemented() {
        MessengerPair pair;
        MethodChannel app(QStringLiteral("lanternwise.bramix/macos"), pair.appSide());
        MethodChannel host(QStringLiteral("lanternwise.bramix/macos"), pair.hostSide());
        // One handler covers each way a call can end: a value, an error result, a thrown
        // PlatformException, another exception, and a method it does not know.
        host.setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodResult> {
            if (call.method == QStringLiteral("echo"))
                co_return MethodResult::success(call.arguments);
            if (call.method == QStringLiteral("fail"))
                co_return MethodResult::error(QStringLiteral("bad_args"), QStringLiteral("no"), 42);
            if (call.method == QStringLiteral("throw"))
                throw PlatformException(QStringLiteral("thrown"), QStringLiteral("by handler"));
            if (call.method == QStringLiteral("crash"))
                throw std::runtime_error("unexpected");
            co_return MethodResult::notImplemented();
        });

        const QVariantMap args{{QStringLiteral("x"), 1}};
        QCOMPARE(run(app.invokeMethod(QStringLiteral("echo"), args))
                     .toMap()
                     .value(QStringLiteral("x"))
                     .toLongLong(),
                 1);

        // An error result reaches the caller as a PlatformException carrying code, text and
        // details, so QFAIL is reached only if the call returned normally.
        try {
            run(app.invokeMethod(QStringLiteral("fail")));
            QFAIL("expected an error answer");
        } catch (const PlatformException& e) {
            QCOMPARE(e.code(), QStringLiteral("bad_args"));
            QCOMPARE(e.text(), QStringLiteral("no"));
            QCOMPARE(e.details().toLongLong(), 42);
        }
        try {
            run(app.invokeMethod(QStringLiteral("throw")));
            QFAIL("expected an error answer");
        } catch (const PlatformException& e) {
            QCOMPARE(e.code(), QStringLiteral("thrown"));
        }
        try {
            run(app.invokeMethod(QStringLiteral("crash")));
            QFAIL("expected an error answer");
        } catch (const PlatformException& e) {
            // An exception other than PlatformException has no code of its own; the caller gets
            // the general code "error" with what() as the text.
            QCOMPARE(e.code(), QStringLiteral("error"));
            QCOMPARE(e.text(), QStringLiteral("unexpected"));
        }
        // Method names are case-sensitive: "Echo" misses the "echo" branch and falls through to
        // notImplemented.
        QVERIFY_THROWS_EXCEPTION(MissingPluginException, run(app.invokeMethod(QStringLiteral("Echo"))));

        // No handler is set under this channel name, and the caller sees the same exception as for
        // an unknown method.
        MethodChannel other(QStringLiteral("other"), pair.appSide());
        QVERIFY_THROWS_EXCEPTION(MissingPluginException, run(other.invokeMethod(QStringLiteral("echo"))));
    }

    // A send still on its way when the pipe is torn down (a restart in one process) never
    // resumes into the freed ends: it once read them and crashed.
    void aSendOnItsWayEndsWithThePipe() {
        // Held by pointer so that the test can destroy both ends while the send is pending.
        auto pair = std::make_unique<MessengerPair>();
        pair->hostSide().setMessageHandler(QStringLiteral("c"), [](QByteArray) -> QCoro::Task<QByteArray> {
            co_return QByteArray("reply");
        });
        bool resumed = false;
        auto sent = pair->appSide().send(QStringLiteral("c"), QByteArray("x"));
        auto watched = sent.then([&resumed](std::optional<QByteArray>) { resumed = true; });
        pair.reset();
        // Gives anything still queued a chance to run after the teardown; without these rounds the
        // flag would stay false whatever happened.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!resumed);
    }

    void repliesNeverArriveSynchronously() {
        MessengerPair pair;
        MethodChannel app(QStringLiteral("c"), pair.appSide());
        MethodChannel host(QStringLiteral("c"), pair.hostSide());
        bool handled = false;
        host.setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResult> {
            handled = true;
            co_return MethodResult::success();
        });
        // QCoro tasks start at once, so a handler that has not run yet shows that delivery waits
        // for the event loop, not that the call has yet to begin.
        auto task = app.invokeMethod(QStringLiteral("x"));
        QVERIFY(!handled);
        run(std::move(task));
        QVERIFY(handled);
    }
};

// Creates a QCoreApplication without a GUI, whose event loop delivers the messages.
QTEST_GUILESS_MAIN(TestMethodChannel)
#include "tst_methodchannel.moc"

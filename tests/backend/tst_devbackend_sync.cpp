// SPDX-License-Identifier: MIT
// The dev backend's sync service over rows in PostgreSQL: the first checkpoint with its
// data and checksum, checkpoint_diff after a write, write checkpoints, keepalives, the
// end at token expiry, and the stream faults.
#include "tests/backend/DevBackendFixture.h"

#include <QElapsedTimer>
#include <QTest>

using namespace lw;
using test::HttpProbe;

namespace {

// Reads a newline-delimited JSON stream as it arrives.
struct StreamReader {
    // The reader owns the reply: the destructor aborts it and hands it to the event loop for
    // deletion.
    QNetworkReply* reply = nullptr;
    // Holds the bytes after the last newline, so a line split over two network chunks waits here
    // until its rest arrives.
    QByteArray buffer;
    // One entry for each complete non-blank line; text that is not a JSON object becomes an empty
    // object but still counts.
    QList<QJsonObject> lines;
    bool finished = false;

    // Posts the request and returns at once; lines fill up only while an event loop runs. The
    // lambdas capture this, so a reader must stay at one address for its whole life.
    StreamReader(QNetworkAccessManager& nam, const QString& url, const QString& token,
                 const QByteArray& body) {
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Authorization", "Token " + token.toUtf8());
        request.setRawHeader("Accept", "application/x-ndjson");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = nam.post(request, body);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] {
            buffer += reply->readAll();
            qsizetype nl;
            // A single readyRead can bring several lines or only part of one: "a\nb" appends a and
            // leaves b in the buffer.
            while ((nl = buffer.indexOf('\n')) >= 0) {
                const QByteArray line = buffer.left(nl);
                buffer.remove(0, nl + 1);
                if (!line.trimmed().isEmpty())
                    lines.append(QJsonDocument::fromJson(line).object());
            }
        });
        // The signal comes for failed transfers as well, so the flag says only that nothing more
        // will arrive.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] { finished = true; });
    }
    ~StreamReader() {
        // Aborting a running reply emits finished, whose lambda writes to this object. That works
        // here because members outlive the destructor's body.
        reply->abort();
        reply->deleteLater();
    }
    // Returns once at least count lines are there, so there may be more. It gives up early when
    // the stream ends, since no further line can come; qWait keeps the event loop turning so that
    // the reply can deliver data.
    bool waitFor(int count, int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (lines.size() < count && !finished && timer.elapsed() < ms)
            QTest::qWait(20);
        return lines.size() >= count;
    }
    // True means ended for whatever reason; callers look at reply->error() to tell a clean end
    // from a broken one.
    bool waitForEnd(int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!finished && timer.elapsed() < ms)
            QTest::qWait(20);
        return finished;
    }
};

// Builds the request body with a single row. The two timestamps differ in precision, milliseconds
// and microseconds, so the sync test can check that neither is rounded or padded.
QByteArray categoryRows(const QString& id, const QString& userId, const QString& name) {
    return "{\"rows\":" +
           QJsonDocument(QJsonArray{QJsonObject{{"id", id},
                                                {"user_id", userId},
                                                {"origin_id", id},
                                                {"name", name},
                                                {"color", 1},
                                                {"icon", 2},
                                                {"created_at", "2024-05-01T10:00:00.123Z"},
                                                {"updated_at", "2024-05-01T10:00:00.123456Z"},
                                                {"sort_order", 1}}})
               .toJson(QJsonDocument::Compact) +
           "}";
}

// Adds the operation checksums modulo 2^32, as unsigned arithmetic wraps: 4294967295 plus 2 gives
// 1. Lines without a data object yield an empty array and add nothing, so the whole stream can be
// passed in.
quint32 sumOfChecksums(const QList<QJsonObject>& lines) {
    quint32 sum = 0;
    for (const QJsonObject& line : lines) {
        for (const QJsonValue& op : line.value("data").toObject().value("data").toArray())
            sum += static_cast<quint32>(op.toObject().value("checksum").toInteger());
    }
    return sum;
}

} // namespace

// The tests share one account and its rows, and Qt Test runs the slots in the order they are
// declared. The first test counts on exactly 150 operations, so a test that writes rows for this
// account has to come after it.
class TestDevBackendSync : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    test::DevBackendFixture::Account user;

    // Adds one row and with it one operation. A failing QCOMPARE returns only from this helper, so
    // the caller carries on although the test is already marked as failed.
    void write(const QString& id, const QString& name) {
        QCOMPARE(fx.http
                     .send("POST", "/rest/v1/rpc/upsert_prompt_categories_guarded",
                           categoryRows(id, user.id, name), {HttpProbe::bearer(user.accessToken)})
                     .status,
                 200);
    }
    // The name contains double quotes, which need escaping when it is placed inside a JSON string.
    QString bucket() const { return "user_prompts[\"" + user.id + "\"]"; }

  private Q_SLOTS:
    void initTestCase() {
        LW_START_FIXTURE(fx, 300);
        // Must precede the writes, which take their user id and token from this account.
        user = fx.signUp("sync@example.test");
        // Enough rows for the first download to span several data lines.
        for (int i = 0; i < 150; ++i)
            write(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')), "n");
    }
    void cleanupTestCase() { fx.stop(); }

    void firstCheckpointThenDiffs() {
        StreamReader stream(
            fx.http.nam, fx.http.base + "/sync/stream", user.accessToken,
            R"({"buckets":[],"include_checksum":true,"raw_data":true,"client_id":"client-1"})");
        // Four lines make up the first sync: the checkpoint, two data lines for 150 operations at
        // 100 per line, and the completion. The fixed indices below follow that order.
        QVERIFY(stream.waitFor(4));
        const QJsonObject checkpoint = stream.lines[0].value("checkpoint").toObject();
        QCOMPARE(checkpoint.value("last_op_id").toString(), QStringLiteral("150"));
        const QJsonObject b = checkpoint.value("buckets").toArray().at(0).toObject();
        QCOMPARE(b.value("bucket").toString(), bucket());
        QCOMPARE(b.value("count").toInt(), 150);
        // 150 operations in two data lines, the first saying more follow.
        const QJsonObject first = stream.lines[1].value("data").toObject();
        // Operations 1 to 100 are in this line, which is why next_after is 100; the other 50 come
        // in the next one.
        QCOMPARE(first.value("has_more").toBool(), true);
        QCOMPARE(first.value("after").toString(), QStringLiteral("0"));
        QCOMPARE(first.value("next_after").toString(), QStringLiteral("100"));
        QCOMPARE(stream.lines[2].value("data").toObject().value("has_more").toBool(), false);
        QCOMPARE(stream.lines[3].value("checkpoint_complete").toObject().value("last_op_id").toString(),
                 QStringLiteral("150"));
        // The checksum is read with toInteger() because an unsigned 32-bit value such as
        // 3000000000 does not fit an int, and toInt() would fall back to 0.
        QCOMPARE(sumOfChecksums(stream.lines), static_cast<quint32>(b.value("checksum").toInteger()));
        const QJsonObject op = first.value("data").toArray().at(0).toObject();
        QCOMPARE(op.value("op").toString(), QStringLiteral("PUT"));
        QCOMPARE(op.value("object_type").toString(), QStringLiteral("prompt_categories"));
        // The row travels as JSON text within a string, so it has to be parsed a second time.
        const QJsonObject row = QJsonDocument::fromJson(op.value("data").toString().toUtf8()).object();
        // The T between date and time becomes a space, while the fraction keeps its three or six
        // digits.
        QCOMPARE(row.value("created_at").toString(), QStringLiteral("2024-05-01 10:00:00.123Z"));
        QCOMPARE(row.value("updated_at").toString(), QStringLiteral("2024-05-01 10:00:00.123456Z"));
        QCOMPARE(row.value("user_id").toString(), user.id);

        // A change: checkpoint_diff, its data, checkpoint_complete.
        const int before = static_cast<int>(stream.lines.size());
        QCOMPARE(fx.http
                     .send("DELETE", "/rest/v1/prompt_categories?id=eq.c000", {},
                           {HttpProbe::bearer(user.accessToken)})
                     .status,
                 204);
        QVERIFY(stream.waitFor(before + 3));
        QList<QJsonObject> change;
        for (const QJsonObject& line : stream.lines.mid(before)) {
            // Keepalives can fall between the other lines; leaving them out lets the indices 0, 1
            // and 2 mean diff, data and completion.
            if (!line.contains("token_expires_in"))
                change.append(line);
        }
        QVERIFY(change.size() >= 3);
        // Deleting one row adds one operation, hence 150 + 1.
        QCOMPARE(change[0].value("checkpoint_diff").toObject().value("last_op_id").toString(),
                 QStringLiteral("151"));
        const QJsonObject removal =
            change[1].value("data").toObject().value("data").toArray().at(0).toObject();
        QCOMPARE(removal.value("op").toString(), QStringLiteral("REMOVE"));
        QCOMPARE(removal.value("object_id").toString(), QStringLiteral("c000"));
        // A removal names the row by object_id and carries no row content.
        QVERIFY(!removal.contains("data"));
        QVERIFY(change[2].contains("checkpoint_complete"));

        // A write checkpoint reaches this client's stream in the next checkpoint line.
        const auto created = fx.http.send("GET", "/write-checkpoint2.json?client_id=client-1", {},
                                          {{"Authorization", "Token " + user.accessToken.toUtf8()}}, false);
        QCOMPARE(created.status, 200);
        const QString number =
            created.json().toObject().value("data").toObject().value("write_checkpoint").toString();
        // Lines without a write_checkpoint also read as an empty string, so an empty number would
        // match the first line and make the search below pass for nothing.
        QVERIFY(!number.isEmpty());
        QElapsedTimer timer;
        timer.start();
        bool seen = false;
        while (!seen && timer.elapsed() < 5000) {
            QTest::qWait(20);
            for (const QJsonObject& line : stream.lines)
                seen =
                    seen ||
                    line.value("checkpoint_diff").toObject().value("write_checkpoint").toString() == number;
        }
        QVERIFY(seen);
        // Keepalives carry the seconds left on the token.
        const auto keepalive = [&] {
            return std::any_of(stream.lines.begin(), stream.lines.end(), [](const QJsonObject& l) {
                // A line without the field reads as 0 and so cannot pass the threshold.
                return l.value("token_expires_in").toInt() > 3000;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(keepalive(), 5000);
    }

    void resumesAfterTheClientsLastOp() {
        // The client says it already has everything up to operation 149, so the data must begin at
        // 150.
        StreamReader stream(fx.http.nam, fx.http.base + "/sync/stream", user.accessToken,
                            "{\"buckets\":[{\"name\":\"" + bucket().toUtf8().replace("\"", "\\\"") +
                                "\",\"after\":\"149\"}],\"client_id\":\"client-2\"}");
        QVERIFY(stream.waitFor(3));
        const QJsonArray ops = stream.lines[1].value("data").toObject().value("data").toArray();
        QCOMPARE(ops.at(0).toObject().value("op_id").toString(), QStringLiteral("150"));
        // The write checkpoint requested earlier was for client-1; client-2 must not be given it.
        QVERIFY(!stream.lines[0].value("checkpoint").toObject().contains("write_checkpoint"));
    }

    void authenticationFailures_data() {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QString>("code");
        QTest::newRow("none") << QByteArray() << "PSYNC_S2106";
        QTest::newRow("bad signature")
            << QByteArray("Token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.abc") << "PSYNC_S2101";
    }
    void authenticationFailures() {
        QFETCH(QByteArray, authorization);
        QFETCH(QString, code);
        QList<std::pair<QByteArray, QByteArray>> headers;
        // An empty value stands for sending no header at all, which has an error code different
        // from that of a rejected token.
        if (!authorization.isEmpty())
            headers.append({"Authorization", authorization});
        const auto answer = fx.http.send("POST", "/sync/stream", "{}", headers, false);
        QCOMPARE(answer.status, 401);
        QCOMPARE(answer.json().toObject().value("error").toObject().value("code").toString(), code);
    }

    void streamEndsWhenTheTokenExpires() {
        // Long enough to connect on a loaded machine, short enough to run out here.
        fx.backend->setAccessTokenSeconds(3);
        const auto shortLived = fx.signUp("short@example.test");
        // Restored straight after the sign-up, so only this account gets the short lifetime.
        fx.backend->setAccessTokenSeconds(3600);
        StreamReader stream(fx.http.nam, fx.http.base + "/sync/stream", shortLived.accessToken, "{}");
        QVERIFY(stream.waitForEnd(10000));
        QVERIFY(!stream.lines.isEmpty());
        // The default of -1 keeps a missing field from passing as the expected 0.
        QCOMPARE(stream.lines.last().value("token_expires_in").toInt(-1), 0);
        // Expiry closes the response normally, unlike the cut stream in faults().
        QCOMPARE(stream.reply->error(), QNetworkReply::NoError);
    }

    void faults() {
        // A wrong checksum in the next checkpoint.
        fx.backend->faults().add({.pathPrefix = "/sync/stream", .wrongChecksum = true});
        {
            // The fault is added before the stream opens because the checksum is in its first
            // line. The block closes this stream before the next fault is added.
            StreamReader stream(fx.http.nam, fx.http.base + "/sync/stream", user.accessToken, "{}");
            QVERIFY(stream.waitFor(4));
            const auto announced = static_cast<quint32>(stream.lines[0]
                                                            .value("checkpoint")
                                                            .toObject()
                                                            .value("buckets")
                                                            .toArray()
                                                            .at(0)
                                                            .toObject()
                                                            .value("checksum")
                                                            .toInteger());
            // The fault announces the true sum plus one; both sides wrap at 2^32, so this holds
            // for the largest sum too.
            QCOMPARE(sumOfChecksums(stream.lines) + 1, announced);
        }
        // Cut after the first line, in the middle of the second.
        fx.backend->faults().add({.pathPrefix = "/sync/stream", .cutStreamAfterLines = 1});
        {
            StreamReader stream(fx.http.nam, fx.http.base + "/sync/stream", user.accessToken, "{}");
            QVERIFY(stream.waitForEnd());
            // The broken second line has no newline, so it stays in the buffer and is not counted.
            QCOMPARE(stream.lines.size(), 1);
            QVERIFY(stream.reply->error() != QNetworkReply::NoError);
        }
        fx.backend->faults().add({.pathPrefix = "/sync/stream", .status = 503});
        const auto unavailable = fx.http.send(
            "POST", "/sync/stream", "{}", {{"Authorization", "Token " + user.accessToken.toUtf8()}}, false);
        QCOMPARE(unavailable.status, 503);
        // The injected failure has the same error and code layout as the 401 answers.
        QCOMPARE(unavailable.json().toObject().value("error").toObject().value("code").toString(),
                 QStringLiteral("PSYNC_S2003"));
    }
};

QTEST_GUILESS_MAIN(TestDevBackendSync)
#include "tst_devbackend_sync.moc"

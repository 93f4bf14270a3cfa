// SPDX-License-Identifier: MIT
#include "bench/sync/BackendLoad.h"

#include "tools/devbackend/AuthService.h"
#include "tools/devbackend/BackendDatabase.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/PostgresCluster.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace lw::bench {

namespace {

// Times a development backend over HTTP as syncing devices would load it, and prints its medians
// and a total time beside their targets. The run starts a Postgres cluster in a temporary
// directory, loads the migrations, signs accounts up over HTTP and seeds their rows by SQL. One
// client then sends all requests; its blocking call turns a nested event loop, and that loop also
// keeps the background uploads going while reads are timed. The phases share this client and the
// first account's rows, so they run one after another.
constexpr int kUsers = 10;
constexpr int kRowsPerUser = 10000;
constexpr int kQueuedEdits = 5000;
constexpr double kUploadTargetMs = 50;
constexpr double kReadTargetMs = 20;
// Spread over 5,000 edits this leaves 24 ms for each, less than half of what a single upload may
// take above.
constexpr double kQueueTargetS = 120;

struct Account {
    QString id;
    QByteArray token;
};

class Client {
  public:
    Client(QString base, QByteArray key) : m_base(std::move(base)), m_key(std::move(key)) {}

    // Returns without waiting, and the caller has to release the reply with deleteLater. With an
    // empty token, as at sign-up, the publishable key doubles as the bearer.
    QNetworkReply* start(const QByteArray& method, const QString& path, const QByteArray& body,
                         const QByteArray& token) {
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("apikey", m_key);
        request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? m_key : token));
        return m_network.sendCustomRequest(request, method, body);
    }

    // Sends and waits; the reply's body (empty on a failure, which is printed).
    QByteArray send(const QByteArray& method, const QString& path, const QByteArray& body,
                    const QByteArray& token = {}) {
        QNetworkReply* reply = start(method, path, body, token);
        // The nested loop blocks this caller but still delivers the thread's other events, so an
        // upload started earlier can finish, and start its successor, while a read waits here.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->readAll();
        // Without any HTTP answer the attribute is unset and converts to 0, so a refused
        // connection takes the same failure path as a 404.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        if (status < 200 || status >= 300) {
            std::fprintf(stderr, "%s %s answered %d: %s\n", method.constData(), qPrintable(path), status,
                         answer.left(300).constData());
            return {};
        }
        return answer;
    }

  private:
    QString m_base;
    QByteArray m_key;
    QNetworkAccessManager m_network;
};

// A value that is neither an array nor an object comes out as an empty object, because toObject()
// falls back to one.
QByteArray json(const QJsonValue& value) {
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// One queued one-row edit as the device sends it: a guarded patch of the title.
QByteArray oneRowEdit(int row, qint64 serial) {
    // The serial moves the clock forward by 0 to 999 ms: 100007 adds 7 ms. The stamp is in any
    // case newer than the seeded rows, which are dated one day back.
    const QString stamp = QDateTime::currentDateTimeUtc().addMSecs(serial % 1000).toString(Qt::ISODateWithMs);
    // Row 42 gives the id p00042. The first account's rows are seeded with such unprefixed ids, so
    // these edits belong with that account's token.
    const QJsonObject patch{{"id", QStringLiteral("p%1").arg(row, 5, 10, QLatin1Char('0'))},
                            {"title", QStringLiteral("Edited %1").arg(serial)},
                            {"updated_at", stamp},
                            {"last_modified_by", "bench-device"}};
    const QJsonArray steps{
        QJsonObject{{"kind", "guarded_patch"}, {"table", "prompt_entries"}, {"rows", QJsonArray{patch}}}};
    return json(QJsonObject{{"steps", steps}});
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values.empty()
               ? 0
               : values[std::min(values.size() - 1, static_cast<std::size_t>(share * double(values.size())))];
}

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

} // namespace

bool runBackendLoad() {
    // Declared first so that it is destroyed last: the backend goes before the database it refers
    // to, then the cluster, and the directory holding the cluster's files is removed at the end.
    QTemporaryDir dir;
    devbackend::PostgresOptions options;
    options.directory = dir.path();
    options.durable = false;
    devbackend::PostgresCluster cluster(options);
    std::unique_ptr<devbackend::BackendDatabase> db;
    try {
        cluster.start();
        db = std::make_unique<devbackend::BackendDatabase>(cluster.connectionString());
        db->load(QStringLiteral(LW_BACKEND_MIGRATIONS_DIR));
    } catch (const std::exception& error) {
        std::printf("backend load: not run, the dev backend did not start: %s\n", error.what());
        return false;
    }
    devbackend::DevBackendSettings settings;
    settings.jwtSecret = devbackend::randomToken(40).toUtf8();
    settings.publishableKey = QStringLiteral("sb_publishable_") + devbackend::randomToken(31);
    devbackend::DevBackend backend(settings, *db);
    if (!backend.listen(0)) {
        std::printf("backend load: not run, the dev backend cannot listen\n");
        return false;
    }
    // The client must present the same publishable key the backend was set up with, as it is
    // random for each run.
    Client client(backend.baseUrl(), settings.publishableKey.toUtf8());

    std::vector<Account> accounts;
    for (int u = 0; u < kUsers; ++u) {
        const QByteArray body = json(QJsonObject{{"email", QStringLiteral("load%1@example.test").arg(u)},
                                                 {"password", "secret-pass"}});
        const QJsonObject session =
            QJsonDocument::fromJson(client.send("POST", QStringLiteral("/auth/v1/signup"), body)).object();
        accounts.push_back({session.value("user").toObject().value("id").toString(),
                            session.value("access_token").toString().toUtf8()});
        // Seeds the rows in one statement instead of 10,000 requests. The first account gets ids
        // p00000 to p09999 and the second u1-p00000 to u1-p09999, so ids stay distinct across
        // accounts. Categories repeat every 20 rows.
        db->connection().exec(
            QStringLiteral("INSERT INTO public.prompt_entries (id, user_id, origin_id, category_id, title, "
                           "prompt, created_at, updated_at, "
                           "sort_order, last_modified_by) "
                           "SELECT CASE WHEN $2::int = 0 THEN '' ELSE 'u' || $2 || '-' END || 'p' || "
                           "lpad(i::text, 5, '0'), $1::uuid, "
                           "'o' || $2 || '-' || i, 'c' || (i % 20), 'Prompt title ' || i, 'Text of prompt ' "
                           "|| i, now(), "
                           "now() - interval '1 day', i, 'seed' FROM generate_series(0, $3::int - 1) AS i"),
            {accounts.back().id, QString::number(u), QString::number(kRowsPerUser)});
        // The first replication of an account reads all of it once.
        backend.sync().rowsChanged(accounts.back().id);
    }
    const QString upload = QStringLiteral("/rest/v1/rpc/apply_upload_transaction");

    // One one-row upload transaction, by the account with the rows edited.
    std::vector<double> uploads;
    // Edits rows 0 to 49 once each, strictly one after another. The measured span includes
    // building the body as well as the round trip.
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer timer;
        timer.start();
        client.send("POST", upload, oneRowEdit(i, i), accounts[0].token);
        uploads.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double uploadMs = percentile(uploads, 0.5);
    std::printf("one-row upload transaction, %d accounts of %d prompts: median %.1f ms (90th percentile %.1f "
                "ms), target <= %.0f ms: %s\n",
                kUsers, kRowsPerUser, uploadMs, percentile(uploads, 0.9), kUploadTargetMs,
                verdict(uploadMs <= kUploadTargetMs));

    // 50 one-row reads by the second account, each timed from request to answer.
    const auto timedReads = [&] {
        // The id prefix u1- and the second account's token go together: both name rows that the
        // uploads never touch. Calling this twice repeats the same 50 reads, so the quiet and the
        // busy figures compare like with like.
        std::vector<double> reads;
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer timer;
            timer.start();
            client.send("GET",
                        QStringLiteral("/rest/v1/prompt_entries?select=*&id=eq.u1-p%1")
                            .arg(i, 5, 10, QLatin1Char('0')),
                        {}, accounts[1].token);
            reads.push_back(timer.nsecsElapsed() / 1e6);
        }
        return reads;
    };
    // The read with nothing else going on, to tell the waiting from the reading.
    std::printf("  one-row read with no other request: median %.1f ms\n", percentile(timedReads(), 0.5));

    // A one-row read by another account while the first one keeps uploading.
    qint64 serial = 1000;
    // Read by next() before it sends, so clearing it ends the chain after the request in flight.
    bool uploading = true;
    // A std::function, so that the lambda can call itself by name from the finished handler. Each
    // finished upload starts the next, which keeps one upload in flight at a time. Serials from
    // 1000 start at row 1000 and wrap at 10,000.
    std::function<void()> next = [&] {
        if (!uploading)
            return;
        QNetworkReply* reply =
            client.start("POST", upload, oneRowEdit(int(serial % kRowsPerUser), serial), accounts[0].token);
        ++serial;
        // The reply is captured by value because the local pointer is gone by the time the signal
        // arrives; the other names are references to locals of the enclosing function.
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            reply->deleteLater();
            next();
        });
    };
    next();
    const std::vector<double> reads = timedReads();
    uploading = false;
    const double readMs = percentile(reads, 0.5);
    std::printf("one-row read while another account uploads: median %.1f ms (90th percentile %.1f ms), "
                "target <= %.0f ms: %s\n",
                readMs, percentile(reads, 0.9), kReadTargetMs, verdict(readMs <= kReadTargetMs));
    QCoreApplication::processEvents();

    // A device's queue of one-row edits, one transaction after another.
    QElapsedTimer queue;
    // Serials from 100000 keep these titles apart from the earlier ones, and with fewer edits than
    // rows no row is edited twice in this phase.
    queue.start();
    for (int i = 0; i < kQueuedEdits; ++i)
        client.send("POST", upload, oneRowEdit(i % kRowsPerUser, 100000 + i), accounts[0].token);
    const double queueS = queue.nsecsElapsed() / 1e9;
    std::printf("%d queued one-row edits uploaded: %.1f s, target <= %.0f s: %s\n", kQueuedEdits, queueS,
                kQueueTargetS, verdict(queueS <= kQueueTargetS));
    // Reports that the measurements ran; a missed target shows only in the printed lines.
    return true;
}

} // namespace lw::bench

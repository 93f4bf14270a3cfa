// SPDX-License-Identifier: MIT
#include "db/SyncStreamingClient.h"

#include "db/DroppedUploadError.h"
#include "db/SyncBuckets.h"
#include "db/SyncDatabase.h"
#include "db/SyncProtocolError.h"
#include "db/SyncStreamConnection.h"
#include "engine/Errors.h"
#include "engine/log/Diagnostics.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrlQuery>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// A checksum mismatch re-requests at once; the wait only lets the old stream go.
constexpr std::chrono::milliseconds checksumRetryDelay{50};

// Worker jobs are made outside the coroutines; see SqlExecutor.h.
std::function<QList<std::pair<QString, qint64>>(SqliteConnection&)> requestBucketsJob() {
    return [](SqliteConnection& c) { return SyncBuckets::requestBuckets(c); };
}

// The job owns its data: it runs on a worker, possibly after the coroutine that asked for it has
// gone on or been abandoned.
std::function<void(SqliteConnection&)> storeDataJob(QJsonObject data) {
    return [data = std::move(data)](SqliteConnection& c) { SyncBuckets::storeData(c, data); };
}

std::function<void(SqliteConnection&)> keepOnlyJob(QStringList names) {
    return [names = std::move(names)](SqliteConnection& c) { SyncBuckets::keepOnly(c, names); };
}

std::function<void(SqliteConnection&)> deleteBucketsJob(QStringList names) {
    return [names = std::move(names)](SqliteConnection& c) { SyncBuckets::deleteBuckets(c, names); };
}

// validate is true when the service announces a complete checkpoint and false when applyPending()
// tries that checkpoint again.
std::function<CheckpointOutcome(SqliteConnection&)> completeJob(SyncCheckpoint checkpoint, SyncSchema schema,
                                                                bool validate) {
    return [checkpoint = std::move(checkpoint), schema = std::move(schema), validate](SqliteConnection& c) {
        return SyncBuckets::completeCheckpoint(c, checkpoint, schema, validate);
    };
}

std::function<std::optional<qint64>(SqliteConnection&)> writeCheckpointNeededJob() {
    return [](SqliteConnection& c) { return SyncBuckets::writeCheckpointNeeded(c); };
}

std::function<bool(SqliteConnection&)> setWriteCheckpointJob(qint64 sequence, qint64 checkpoint) {
    return [sequence, checkpoint](SqliteConnection& c) {
        return SyncBuckets::setWriteCheckpoint(c, sequence, checkpoint);
    };
}

QString endpointOf(const SyncCredentials& credentials) {
    QString endpoint = credentials.endpoint;
    while (endpoint.endsWith(u'/'))
        endpoint.chop(1);
    const QUrl url(endpoint);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        throw SyncProtocolError(u"Invalid sync endpoint"_s);
    return endpoint;
}

// What the stream takes from the connection at a time.
constexpr qint64 readPieceBytes = 256 * 1024;
// Of a refusal's answer only its start is kept, for the message.
constexpr qsizetype maxRefusalBytes = 64 * 1024;

QNetworkRequest serviceRequest(const SyncCredentials& credentials, const QString& pathAndQuery) {
    QNetworkRequest request(QUrl(endpointOf(credentials) + pathAndQuery));
    request.setRawHeader("Authorization", "Token " + credentials.token.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    // A redirect is not followed, so the token is not carried to another address; its status is
    // then treated as a refusal.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Gives 0 when no HTTP answer arrived, because the attribute is then unset.
int statusOf(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Status 403 with the code "X" and the description "Y" gives "Sync service answered 403 X: Y". A
// body that is not such JSON parses to empty objects and leaves only the first part.
QString refusalText(int status, const QByteArray& body) {
    const QJsonObject error = QJsonDocument::fromJson(body).object().value(u"error"_s).toObject();
    const QString description = error.value(u"description"_s).toString();
    const QString code = error.value(u"code"_s).toString();
    QString text = u"Sync service answered %1"_s.arg(status);
    if (!code.isEmpty())
        text += u" "_s + code;
    if (!description.isEmpty())
        text += u": "_s + description;
    return text;
}

} // namespace

SyncStreamingClient::SyncStreamingClient(SyncDatabase& database)
    : QObject(&database), m_db(database), m_log(database.loggerName()) {
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &SyncStreamingClient::reconnectNow);
    // The upload timer takes the session when it fires, not when it was started.
    m_uploadTimer.setSingleShot(true);
    connect(&m_uploadTimer, &QTimer::timeout, this, [this] { uploadAll(m_session); });
}

SyncStreamingClient::~SyncStreamingClient() {
    stop();
}

// Two counters keep late results out. m_session covers one span from start() to stop(),
// m_iteration one attempt at a stream within it. Coroutines and signal handlers carry the number
// they began with and check it after each wait.
void SyncStreamingClient::start(std::shared_ptr<SyncConnector> connector, SyncConnectOptions options) {
    stop();
    m_connector = std::move(connector);
    m_options = options;
    m_active = true;
    m_failures = 0;
    ++m_session;
    // A new connection starts without the errors of the one it replaces, so waiting for
    // its outcome sees its own.
    SyncStatus status = m_db.status();
    status.downloadError.reset();
    // A dropped upload is not forgotten by reconnecting; its error stays until an upload succeeds.
    status.uploadError = m_droppedUpload;
    m_db.setStatus(status);
    const quint64 iteration = ++m_iteration;
    runIteration(iteration);
}

void SyncStreamingClient::stop() {
    if (!m_active && !m_reply)
        return;
    m_active = false;
    // Raising both counters is what stops coroutines that are suspended now: they resume later,
    // find their number outdated and leave without touching the state reset below.
    ++m_iteration;
    ++m_session;
    dropReply();
    m_reconnectTimer.stop();
    m_uploadTimer.stop();
    clearLines();
    m_buffer = QByteArray();
    m_iterationEnd.reset();
    m_processing = 0;
    m_target.reset();
    m_pendingApply = false;
    m_credentials.reset();
    m_connector.reset();
}

// Calls made while the timer runs are absorbed, so a burst of changes leads to one upload. They do
// not shorten the longer wait after a failed upload either, as it uses the same timer.
void SyncStreamingClient::scheduleUpload() {
    if (m_active && !m_uploadTimer.isActive())
        m_uploadTimer.start(m_options.uploadThrottle);
}

// endIteration() has already raised m_iteration, so this begins the new attempt under a number of
// its own.
void SyncStreamingClient::reconnectNow() {
    if (m_active)
        runIteration(m_iteration);
}

// --- download ---

QCoro::Task<> SyncStreamingClient::runIteration(quint64 iteration) {
    if (!alive(iteration))
        co_return;
    setConnecting();
    try {
        const std::optional<SyncCredentials> credentials = co_await this->credentials();
        if (!alive(iteration))
            co_return;
        // Goes through the catch below, so missing credentials are retried with growing delays
        // like a lost connection.
        if (!credentials)
            throw SyncProtocolError(u"No credentials to connect with"_s);
        const QList<std::pair<QString, qint64>> buckets =
            co_await m_db.run<QList<std::pair<QString, qint64>>>(requestBucketsJob(),
                                                                 SqlExecutor::Work::Read);
        // Read once and then kept; requestWriteCheckpoint() sends the same id, so the service can
        // match both requests.
        if (m_clientId.isEmpty()) {
            const QString sql = u"SELECT value FROM ps_kv WHERE key = 'client_id'"_s;
            const QVariantMap row = co_await m_db.get(sql);
            m_clientId = row.value(u"value"_s).toString();
        }
        if (!alive(iteration))
            co_return;
        // Positions go out as strings because a JSON number is commonly read as a double, which is
        // exact only up to 2^53: 9007199254740993 would arrive as 9007199254740992.
        QJsonArray requested;
        for (const auto& [name, after] : buckets)
            requested.append(QJsonObject{{u"name"_s, name}, {u"after"_s, QString::number(after)}});
        const QJsonObject body{{u"buckets"_s, requested},
                               {u"include_checksum"_s, true},
                               {u"raw_data"_s, true},
                               {u"client_id"_s, m_clientId},
                               {u"parameters"_s, QJsonObject{}},
                               {u"app_metadata"_s, QJsonObject{}}};
        openStream(*credentials, QJsonDocument(body).toJson(QJsonDocument::Compact), iteration);
    } catch (const std::exception& e) {
        if (!alive(iteration))
            co_return;
        // The empty delay is not used: with an error set, endIteration() works out the wait from
        // the number of failures.
        m_iterationEnd = IterationEnd{errorText(e), {}};
        endIteration(iteration);
    }
}

void SyncStreamingClient::openStream(const SyncCredentials& credentials, const QByteArray& body,
                                     quint64 iteration) {
    // May throw for a bad endpoint; this happens before any state is changed, and runIteration()
    // catches it.
    const QUrl url(endpointOf(credentials) + u"/sync/stream"_s);
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"Authorization", "Token " + credentials.token.toUtf8()},
        {"Content-Type", "application/json"},
        {"Accept", "application/x-ndjson"},
        {"X-User-Agent", "lanternwise-desktop/1.0"}};
    // Half a line left from the last stream would otherwise be joined to the first line of this
    // one.
    m_buffer = QByteArray();
    clearLines();
    m_iterationEnd.reset();
    m_target.reset();
    m_pendingApply = false;
    // The stream is read only as fast as its lines are handled (see SyncStreamConnection):
    // however slow this thread is, what the peer sends meanwhile waits in its send queue.
    m_reply = new SyncStreamConnection(this);
    // The handlers carry the iteration, so a signal that belongs to an earlier stream is ignored.
    connect(m_reply, &SyncStreamConnection::readyRead, this, [this, iteration] { onReadyRead(iteration); });
    connect(m_reply, &SyncStreamConnection::finished, this, [this, iteration] { onFinished(iteration); });
    m_reply->post(url, headers, body);
}

// m_queuedLineBytes is the total size of the lines in m_lines, so the two are reset together.
void SyncStreamingClient::clearLines() {
    m_lines.clear();
    m_queuedLineBytes = 0;
}

// Cuts the body into lines and starts processLines() unless it already runs for this iteration.
// Besides the signal, onFinished() calls it for the rest and processLines() calls it when the
// queue has room again.
void SyncStreamingClient::onReadyRead(quint64 iteration) {
    if (!alive(iteration) || !m_reply || m_reply->status() == 0)
        return;
    if (m_reply->status() != 200) {
        // A refusal: its answer is read to the end, its start kept for the message.
        for (QByteArray piece = m_reply->read(readPieceBytes); !piece.isEmpty();
             piece = m_reply->read(readPieceBytes))
            m_buffer += piece.left(std::max<qsizetype>(0, maxRefusalBytes - m_buffer.size()));
        return;
    }
    // Lines waiting beyond the bound: reading goes on once processLines has taken them.
    while (m_reply && m_queuedLineBytes < maxQueuedLineBytes) {
        const QByteArray piece = m_reply->read(readPieceBytes);
        if (piece.isEmpty())
            break;
        // What the buffer holds has no line end yet: only the new bytes are searched.
        qsizetype from = m_buffer.size();
        m_buffer += piece;
        // With "ab" buffered and "c\nd\n" arriving, the search begins at 2 and finds the line end
        // at 3, giving "abc". The next search begins at 4 and gives "d", and the first 6 bytes are
        // then removed in one step.
        qsizetype start = 0;
        qsizetype end = 0;
        while ((end = m_buffer.indexOf('\n', from)) >= 0) {
            QByteArray line = QByteArrayView(m_buffer).sliced(start, end - start).trimmed().toByteArray();
            start = end + 1;
            from = start;
            if (line.isEmpty())
                continue;
            // Counted after trimming, the same size that processLines() subtracts later.
            m_queuedLineBytes += line.size();
            m_lines.push_back(std::move(line));
        }
        m_buffer.remove(0, start);
        if (m_buffer.size() > maxLineBytes) {
            // No line of the protocol comes near this (the largest is a checkpoint or one
            // batch of a bucket's data): a stream that never ends its line would take all
            // the memory there is. The connection goes; the usual retry follows.
            m_buffer = QByteArray();
            const QString text =
                u"Sync stream line longer than %1 bytes; connection dropped"_s.arg(maxLineBytes);
            m_log.severe(text);
            finishIterationSoon({text, m_options.retryDelay});
            // A running processLines() sees the recorded end and closes the iteration itself; only
            // when none runs is it done here.
            if (m_processing != iteration)
                endIteration(iteration);
            return;
        }
    }
    if (!m_lines.empty() && m_processing != iteration)
        processLines(iteration);
}

void SyncStreamingClient::onFinished(quint64 iteration) {
    if (!alive(iteration) || !m_reply)
        return;
    // Kept in a local because onReadyRead() can drop m_reply. The object itself is deleted only
    // from the event loop, so it remains usable here.
    SyncStreamConnection* reply = m_reply;
    const int status = reply->status();
    IterationEnd end{std::nullopt, m_options.retryDelay};
    if (status != 200) {
        // Without this the next attempt would send the same refused token from the cache.
        if (status == 401)
            invalidateCredentials();
        // Collects what is left of the refusal in m_buffer, from which the message is then built.
        onReadyRead(iteration);
        end.error =
            status == 0 ? u"Sync stream failed: "_s + reply->errorString() : refusalText(status, m_buffer);
    } else {
        onReadyRead(iteration);
        if (!reply->errorString().isEmpty())
            end.error = u"Sync stream ended: "_s + reply->errorString();
    }
    // An end recorded earlier has priority, so its delay and error are not replaced by the close
    // that follows.
    if (!m_iterationEnd)
        m_iterationEnd = end;
    if (m_processing != iteration)
        endIteration(iteration);
}

// Handles the lines strictly one after another: data must be stored before the checkpoint that
// covers it is completed. m_processing keeps a second run from starting for the same iteration
// while this one is suspended.
QCoro::Task<> SyncStreamingClient::processLines(quint64 iteration) {
    m_processing = iteration;
    std::optional<QString> failure;
    try {
        while (alive(iteration) && !m_lines.empty() && !m_iterationEnd) {
            const QByteArray text = std::move(m_lines.front());
            m_lines.pop_front();
            // Reading resumes only when this line takes the queue from full to below the bound; at
            // other times the connection's own signal keeps it going. m_processing is set, so the
            // call only adds lines.
            const bool wasFull = m_queuedLineBytes >= maxQueuedLineBytes;
            m_queuedLineBytes -= text.size();
            // Room again: what waits in the connection is read on.
            if (wasFull && m_queuedLineBytes < maxQueuedLineBytes)
                onReadyRead(iteration);
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(text, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                m_log.warning(u"Ignoring a sync line that is not a JSON object"_s);
                continue;
            }
            co_await handleLine(document.object(), iteration);
        }
    } catch (const std::exception& e) {
        // Only noted here, so that a failure of an outdated iteration is dropped by the check
        // below instead of ending the current one.
        failure = errorText(e);
    }
    // A newer iteration may have entered its own number during a wait; that one must stay.
    if (m_processing == iteration)
        m_processing = 0;
    if (!alive(iteration))
        co_return;
    if (failure)
        finishIterationSoon({failure, m_options.retryDelay});
    if (m_iterationEnd)
        endIteration(iteration);
}

// The line is taken by value because the coroutine still needs it after its caller's temporary
// could be gone. Each branch waits for its database job, which holds back the next line until this
// one is stored.
QCoro::Task<> SyncStreamingClient::handleLine(QJsonObject line, quint64 iteration) {
    if (!m_db.status().connected) {
        // A checkpoint line says at once that a download runs, so the connection never
        // looks idle before the data has arrived.
        setConnected(line.contains(u"checkpoint"_s) || line.contains(u"checkpoint_diff"_s));
        // Changes queued while offline get their chance now, as uploadAll() does nothing without a
        // connection.
        scheduleUpload();
    }
    if (line.contains(u"checkpoint"_s)) {
        m_target = SyncCheckpoint::fromJson(line.value(u"checkpoint"_s).toObject());
        // A checkpoint still waiting to be applied was the previous target, which has just been
        // replaced.
        m_pendingApply = false;
        setDownloading(true);
        co_await m_db.runOnConnection(keepOnlyJob(m_target->bucketNames()), SqlExecutor::Work::Write);
    } else if (line.contains(u"checkpoint_diff"_s)) {
        // A diff lists only changes, so it means nothing without the checkpoint it builds on.
        if (!m_target)
            throw SyncProtocolError(u"Checkpoint diff without a checkpoint"_s);
        QStringList removed;
        m_target = m_target->withDiff(line.value(u"checkpoint_diff"_s).toObject(), &removed);
        m_pendingApply = false;
        setDownloading(true);
        if (!removed.isEmpty())
            co_await m_db.runOnConnection(deleteBucketsJob(removed), SqlExecutor::Work::Write);
    } else if (line.contains(u"data"_s)) {
        co_await m_db.runOnConnection(storeDataJob(line.value(u"data"_s).toObject()),
                                      SqlExecutor::Work::Write);
    } else if (line.contains(u"checkpoint_complete"_s)) {
        co_await completeCheckpoint(iteration);
    } else if (line.contains(u"token_expires_in"_s)) {
        // A value that is not a number reads as 0 and so counts as an expired token.
        const int left = line.value(u"token_expires_in"_s).toInt();
        if (left <= 0) {
            invalidateCredentials();
            finishIterationSoon({std::nullopt, m_options.retryDelay});
        } else if (left < 30) {
            // Reconnect with a fresh token before this one runs out.
            invalidateCredentials();
            // With 10 seconds left the stream is reopened without delay; with 30 or more it goes
            // on. No error is recorded, so the retry delay does not grow.
            finishIterationSoon({std::nullopt, std::chrono::milliseconds(0)});
        } else {
            scheduleUpload();
        }
    } else if (!line.contains(u"partial_checkpoint_complete"_s)) {
        // Unknown kinds of line are skipped rather than treated as errors, so additions to the
        // protocol do not break the stream.
        m_log.fine(u"Ignoring an unknown sync line"_s);
    }
}

QCoro::Task<> SyncStreamingClient::completeCheckpoint(quint64 iteration) {
    if (!m_target)
        throw SyncProtocolError(u"Checkpoint complete without a checkpoint"_s);
    // A copy, because m_target may be replaced or reset while the worker runs.
    const SyncCheckpoint target = *m_target;
    const CheckpointOutcome outcome = co_await m_db.run<CheckpointOutcome>(
        completeJob(target, m_db.schema(), true), SqlExecutor::Work::Write);
    if (!alive(iteration))
        co_return;
    if (!outcome.failedBuckets.isEmpty()) {
        m_log.warning(u"Checksum mismatch; downloading buckets again: "_s +
                      Diagnostics{{u"buckets"_s, outcome.failedBuckets}}.toString());
        // Ends without an error, so a mismatch neither counts as a failure nor shows as one. The
        // next attempt asks the database afresh which buckets to request and from where.
        finishIterationSoon({std::nullopt, checksumRetryDelay});
        co_return;
    }
    // The backoff starts over only after a checkpoint has passed its checks. A service that
    // accepts connections and then breaks them therefore still meets growing delays.
    m_failures = 0;
    if (outcome.applied)
        afterApply(outcome);
    else
        m_pendingApply = true;
}

void SyncStreamingClient::afterApply(const CheckpointOutcome& outcome) {
    for (const SkippedRow& row : outcome.skipped) {
        m_log.warning(
            u"Skipped a downloaded row with no value for a required column: "_s +
            Diagnostics{{u"table"_s, row.table}, {u"id"_s, row.id}, {u"column"_s, row.column}}.toString());
    }
    m_pendingApply = false;
    setApplied();
}

// Records how the iteration ends but does not end it: that is left to endIteration(), called by
// processLines() or by the caller. The first recorded end wins.
void SyncStreamingClient::finishIterationSoon(IterationEnd end) {
    // Whatever the stream still sends belongs to the iteration that ends here.
    dropReply();
    clearLines();
    if (!m_iterationEnd)
        m_iterationEnd = std::move(end);
}

// Signals are cut before the abort, and deletion is deferred because this can run inside a handler
// of the reply's own signals.
void SyncStreamingClient::dropReply() {
    if (!m_reply)
        return;
    SyncStreamConnection* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void SyncStreamingClient::endIteration(quint64 iteration) {
    if (!alive(iteration))
        return;
    // Copied before the member is reset below. Without a recorded end the plain retry delay
    // applies.
    const IterationEnd end = m_iterationEnd.value_or(IterationEnd{std::nullopt, m_options.retryDelay});
    dropReply();
    clearLines();
    m_iterationEnd.reset();
    m_target.reset();
    m_pendingApply = false;
    // From here on, signals and coroutines of the ended iteration are outdated, even before the
    // next one starts.
    ++m_iteration;
    std::chrono::milliseconds delay = end.delay;
    if (end.error) {
        // 1, 2, 4, … times the first delay, up to the longest one.
        const int doublings = std::min(m_failures, 10);
        ++m_failures;
        delay = std::min<std::chrono::milliseconds>(m_options.maxRetryDelay,
                                                    m_options.retryDelay * (1 << doublings));
        m_log.warning(u"Sync connection failed; retrying: "_s +
                          Diagnostics{{u"delayMs"_s, qint64(delay.count())}}.toString(),
                      *end.error);
        setDownloadError(*end.error);
    } else {
        setConnecting();
    }
    m_reconnectTimer.start(delay);
}

// --- upload ---

QCoro::Task<> SyncStreamingClient::uploadAll(quint64 session) {
    // One upload runs at a time, even across sessions, since stop() leaves this flag set while a
    // connector is still busy. The request is remembered and served when that run ends.
    if (m_uploading) {
        m_uploadAgain = true;
        co_return;
    }
    if (!sessionAlive(session) || !m_db.status().connected)
        co_return;
    m_uploading = true;
    m_uploadAgain = false;
    std::optional<qint64> previousFirst;
    bool failed = false;
    while (sessionAlive(session)) {
        try {
            const std::optional<CrudTransaction> next = co_await m_db.nextCrudTransaction();
            if (!sessionAlive(session))
                break;
            if (!next) {
                // Reached once the queue is empty, so the checkpoint asked for covers all that was
                // sent.
                co_await requestWriteCheckpoint(session);
                // A failed checkpoint request with nothing left to send is mended by
                // this one; a dropped transaction stays the error until an upload.
                if (!m_droppedUpload)
                    setUploadError(std::nullopt);
                break;
            }
            const qint64 first = next->crud.first().clientId;
            // A connector must take the transaction out of the queue. If the entry with clientId 7
            // is first again after its upload, going on would send it forever.
            if (previousFirst == first)
                throw StateError(u"The connector did not complete the upload transaction"_s);
            previousFirst = first;
            setUploading(true);
            // This reference keeps the connector alive during the upload, even if stop() releases
            // the member meanwhile.
            std::shared_ptr<SyncConnector> connector = m_connector;
            co_await connector->uploadData(m_db);
            if (!sessionAlive(session))
                break;
            m_droppedUpload.reset();
            setUploadError(std::nullopt);
        } catch (const std::exception& e) {
            // Noted even when the session is over, so that the next start() can still show it.
            if (dynamic_cast<const DroppedUploadError*>(&e))
                m_droppedUpload = errorText(e);
            if (sessionAlive(session)) {
                m_log.warning(u"Upload failed; trying again later"_s, errorText(e));
                setUploadError(errorText(e));
            }
            failed = true;
            break;
        }
    }
    // Reset before the checks for an ended session, or no later session could upload.
    m_uploading = false;
    if (!m_active)
        co_return;
    if (failed && sessionAlive(session)) {
        m_uploadTimer.start(m_options.uploadRetryDelay);
        co_return;
    }
    // Deliberately not tied to this run's session: the request may have come from a newer one that
    // found the old upload still running.
    if (m_uploadAgain) {
        m_uploadAgain = false;
        scheduleUpload();
        co_return;
    }
    // The upload may have been what held the checkpoint back, so it is tried again now.
    if (sessionAlive(session) && m_pendingApply)
        co_await applyPending(session);
}

QCoro::Task<> SyncStreamingClient::requestWriteCheckpoint(quint64 session) {
    const std::optional<qint64> sequence =
        co_await m_db.run<std::optional<qint64>>(writeCheckpointNeededJob(), SqlExecutor::Work::Read);
    // No sequence means that no write checkpoint is needed.
    if (!sequence || !sessionAlive(session))
        co_return;
    const std::optional<SyncCredentials> credentials = co_await this->credentials();
    if (!credentials || !sessionAlive(session))
        co_return;
    QUrlQuery query;
    query.addQueryItem(u"client_id"_s, m_clientId);
    const QNetworkRequest request =
        serviceRequest(*credentials, u"/write-checkpoint2.json?"_s + query.toString(QUrl::FullyEncoded));
    QNetworkReply* reply = m_network.get(request);
    co_await reply;
    // Deletion waits for the event loop, and nothing below suspends before the status and body
    // have been read.
    reply->deleteLater();
    const int status = statusOf(reply);
    const QByteArray body = reply->readAll();
    if (status == 401)
        invalidateCredentials();
    // The throw ends up in uploadAll(), which shows the error and tries again after the upload
    // retry delay.
    if (status != 200)
        throw SyncProtocolError(status == 0 ? u"Write checkpoint failed: "_s + reply->errorString()
                                            : refusalText(status, body),
                                status);
    const std::optional<qint64> checkpoint = parseOpId(
        QJsonDocument::fromJson(body).object().value(u"data"_s).toObject().value(u"write_checkpoint"_s));
    if (!checkpoint)
        throw SyncProtocolError(u"Write checkpoint answer without a checkpoint"_s);
    if (!sessionAlive(session))
        co_return;
    // The sequence is the one read before the request, since more changes may have been queued
    // while the answer was on its way.
    co_await m_db.run<bool>(setWriteCheckpointJob(*sequence, *checkpoint), SqlExecutor::Work::Write);
}

// Validation is left out because completeCheckpoint() has already checked this target, and
// m_pendingApply is cleared whenever the target changes. If it still cannot be applied, the flag
// stays set for the next upload run.
QCoro::Task<> SyncStreamingClient::applyPending(quint64 session) {
    if (!m_target || !m_pendingApply)
        co_return;
    const SyncCheckpoint target = *m_target;
    const CheckpointOutcome outcome = co_await m_db.run<CheckpointOutcome>(
        completeJob(target, m_db.schema(), false), SqlExecutor::Work::Write);
    if (sessionAlive(session) && outcome.applied)
        afterApply(outcome);
}

// --- credentials ---

QCoro::Task<std::optional<SyncCredentials>> SyncStreamingClient::credentials() {
    // Credentials without an expiry are used until invalidateCredentials() drops them.
    if (m_credentials &&
        (!m_credentials->expiresAt || *m_credentials->expiresAt > QDateTime::currentDateTime())) {
        // A copy first: GCC 12 moves from a member named in co_return.
        std::optional<SyncCredentials> cached = m_credentials;
        co_return cached;
    }
    std::shared_ptr<SyncConnector> connector = m_connector;
    if (!connector)
        co_return std::nullopt;
    std::optional<SyncCredentials> fetched = co_await connector->fetchCredentials();
    // If start() has set another connector during the wait, the result must not be cached for it.
    if (connector == m_connector)
        m_credentials = fetched;
    co_return fetched;
}

void SyncStreamingClient::invalidateCredentials() {
    m_credentials.reset();
    // Only starts the fetch; the next call of credentials() waits for a result.
    if (m_connector)
        m_connector->prefetchCredentials();
}

// --- status ---

void SyncStreamingClient::setConnecting() {
    // The setters change a copy and hand it back whole, so fields they do not name, here the
    // upload state and the errors, keep their values.
    SyncStatus status = m_db.status();
    status.connected = false;
    status.connecting = true;
    status.downloading = false;
    m_db.setStatus(status);
}

void SyncStreamingClient::setConnected(bool downloading) {
    SyncStatus status = m_db.status();
    status.connected = true;
    status.connecting = false;
    // Can turn the flag on but not off, so a download already shown stays visible.
    status.downloading = status.downloading || downloading;
    m_db.setStatus(status);
}

void SyncStreamingClient::setDownloading(bool downloading) {
    SyncStatus status = m_db.status();
    status.downloading = downloading;
    m_db.setStatus(status);
}

void SyncStreamingClient::setDownloadError(const QString& error) {
    SyncStatus status = m_db.status();
    status.connected = false;
    // Still connecting despite the error, because endIteration() starts the reconnect timer right
    // after this.
    status.connecting = true;
    status.downloading = false;
    status.downloadError = error;
    m_db.setStatus(status);
}

void SyncStreamingClient::setApplied() {
    SyncStatus status = m_db.status();
    status.downloading = false;
    // Besides start(), only an applied checkpoint clears the download error; reconnecting alone
    // leaves it visible.
    status.downloadError.reset();
    status.lastSyncedAt = QDateTime::currentDateTimeUtc();
    status.hasSynced = true;
    m_db.setStatus(status);
}

void SyncStreamingClient::setUploading(bool uploading) {
    SyncStatus status = m_db.status();
    status.uploading = uploading;
    m_db.setStatus(status);
}

void SyncStreamingClient::setUploadError(const std::optional<QString>& error) {
    SyncStatus status = m_db.status();
    // Success and failure both end the upload, so the flag is cleared along with setting the
    // result.
    status.uploading = false;
    status.uploadError = error;
    m_db.setStatus(status);
}

} // namespace lw

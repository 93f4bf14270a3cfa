// SPDX-License-Identifier: MIT
#include "tools/devbackend/SyncStreamService.h"

#include <QJsonArray>
#include <QTcpSocket>

namespace lw::devbackend {

namespace {

// Streams a user's operation log as newline-delimited JSON over a long-lived chunked HTTP response
// and hands out write checkpoints. A stream request is authenticated, the user's rows are
// replicated into the log, and the stream then receives a checkpoint, the operations after the
// client's position and a completion line. Later row changes or write checkpoints wake that user's
// open streams, which get a checkpoint diff and the missing operations. Stream records are shared
// by the request handler, the keepalive timer and the socket's disconnect signal, so closing only
// marks a record and its removal is queued.
constexpr int opsPerDataLine = 100;
// Longest allowed span between iat and exp, in seconds; a token of exactly 86400 passes and one of
// 86401 is refused.
constexpr qint64 maxTokenLifetime = 86400;

// Both the checkpoint and the operation query use this exact string as key, and the client has to
// send it back unchanged as the bucket name to resume.
QString bucketOf(const QString& userId) {
    return QStringLiteral("user_prompts[\"%1\"]").arg(userId);
}

} // namespace

struct SyncStreamService::Stream {
    // Becomes null by itself once the socket is destroyed, so it is tested before each use.
    QPointer<QTcpSocket> socket;
    QString userId;
    QString bucket;
    QString clientId;
    qint64 expiresAt = 0;
    qint64 sentOpId = -1; // last_op_id of the last checkpoint sent
    QString sentWriteCheckpoint;
    // Counts down the lines still to be sent before the fault strikes: -1 means no fault, 0 means
    // the next line triggers it.
    int linesBeforeCut = -1;
    int linesBeforeStall = -1;
    bool wrongChecksum = false;
    QTimer keepalive;
    bool closed = false;
};

SyncStreamService::SyncStreamService(DevBackendContext& context, QObject* parent)
    : QObject(parent), m_ctx(context) {}

SyncStreamService::~SyncStreamService() {
    // Stops the timers and detaches the sockets first. The removals that close() queues never run
    // here, because Qt drops events posted to a destroyed object.
    for (const auto& stream : m_streams)
        close(*stream);
}

// Closed streams can stay in the list until the queued removal runs, so the list size alone would
// count too many.
int SyncStreamService::openStreams() const {
    int open = 0;
    for (const auto& stream : m_streams)
        open += stream->closed ? 0 : 1;
    return open;
}

HttpResponse SyncStreamService::errorBody(int status, const QString& code, const QString& description,
                                          const QString& details) {
    return HttpResponse::json(status, QJsonObject{{"error", QJsonObject{{"code", code},
                                                                        {"status", status},
                                                                        {"description", description},
                                                                        {"details", details},
                                                                        {"name", "ServiceError"}}}});
}

// Returns the claims, or nullopt with refusal filled in; refusal is left untouched on success. The
// checks run in order and the first failure decides the error code.
std::optional<QJsonObject> SyncStreamService::authenticate(const HttpRequest& request,
                                                           HttpResponse& refusal) const {
    const QByteArray token = request.authorization({"Token", "Bearer"});
    if (token.isEmpty()) {
        refusal = errorBody(401, "PSYNC_S2106", "Authentication required");
        return std::nullopt;
    }
    const Jwt::Verified verified = m_ctx.jwt.verify(token, DevBackendContext::now());
    if (!verified.claims) {
        refusal = verified.failure == Jwt::Failure::Expired
                      ? errorBody(401, "PSYNC_S2103", "JWT has expired")
                      : errorBody(401, "PSYNC_S2101", "Could not find an appropriate key in the keystore");
        return std::nullopt;
    }
    const QJsonObject& claims = *verified.claims;
    // A sub that isn't a string reads as empty and is refused too. The lifetime check below needs
    // a numeric iat.
    if (claims.value("sub").toString().isEmpty() || !claims.value("iat").isDouble()) {
        refusal = errorBody(401, "PSYNC_S2101", "JWT payload is missing a required claim");
        return std::nullopt;
    }
    // Only a plain string matches; an aud given as an array reads as empty and is refused.
    if (claims.value("aud").toString() != QLatin1String("authenticated")) {
        refusal = errorBody(401, "PSYNC_S2105", "Unexpected \"aud\" claim value");
        return std::nullopt;
    }
    if (claims.value("exp").toDouble() - claims.value("iat").toDouble() > maxTokenLifetime) {
        refusal = errorBody(401, "PSYNC_S2104", "Token must expire in a maximum of 86400 seconds");
        return std::nullopt;
    }
    return claims;
}

// An empty bucket yields zeros, not nulls, thanks to coalesce. The checksum is the sum modulo
// 2^32, which is what makes the cast to quint32 lossless: checksums 4294967295 and 2 add up to
// 4294967297 and give 1.
SyncStreamService::BucketState SyncStreamService::bucketState(const QString& bucket) const {
    const PgResult r = m_ctx.db.connection().exec(
        QStringLiteral("SELECT coalesce(max(op_id), 0), coalesce(sum(checksum), 0) % 4294967296, count(*) "
                       "FROM devsync.ops WHERE bucket = $1"),
        {bucket});
    return {r.text(0, 0).toLongLong(), static_cast<quint32>(r.text(0, 1).toULongLong()),
            r.text(0, 2).toLongLong()};
}

// The user id is compared as text, so it must be spelled the way the database prints a uuid.
QString SyncStreamService::writeCheckpointOf(const QString& userId, const QString& clientId) const {
    return m_ctx.db.connection()
        .exec(QStringLiteral("SELECT checkpoint::text FROM devsync.write_checkpoints WHERE user_id::text = "
                             "$1 AND client_id = $2"),
              {userId, clientId})
        .text();
}

// A returned response is an ordinary reply for the caller to send. nullopt means the stream head
// has already been written to the socket and this service goes on writing to it.
std::optional<HttpResponse> SyncStreamService::handle(const HttpRequest& request, QTcpSocket* socket,
                                                      const std::optional<Fault>& fault) {
    if (request.path == QLatin1String("/write-checkpoint2.json") && request.method == "GET")
        return writeCheckpoint(request);
    if (request.path != QLatin1String("/sync/stream") || request.method != "POST")
        return errorBody(404, "PSYNC_S2002", "Route not found");
    HttpResponse refusal;
    const auto claims = authenticate(request, refusal);
    if (!claims)
        return refusal;
    QJsonParseError parseError{};
    // An empty body counts as an empty object, which starts a stream without a client id from the
    // beginning of the bucket.
    const QJsonDocument body =
        QJsonDocument::fromJson(request.body.isEmpty() ? QByteArray("{}") : request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !body.isObject())
        return errorBody(400, "PSYNC_S2001", "Invalid request body");

    auto stream = std::make_shared<Stream>();
    stream->socket = socket;
    stream->userId = claims->value("sub").toString();
    stream->bucket = bucketOf(stream->userId);
    stream->clientId = body.object().value("client_id").toString();
    stream->expiresAt = static_cast<qint64>(claims->value("exp").toDouble());
    // Stays 0, meaning the whole log, when the client doesn't name this user's bucket; entries for
    // other buckets are ignored. The position arrives as a string, and one that isn't a number
    // also gives 0.
    qint64 after = 0;
    for (const QJsonValue& b : body.object().value("buckets").toArray()) {
        if (b.toObject().value("name").toString() == stream->bucket)
            after = b.toObject().value("after").toString().toLongLong();
    }
    if (fault) {
        stream->linesBeforeCut = fault->cutStreamAfterLines;
        stream->wrongChecksum = fault->wrongChecksum;
        stream->linesBeforeStall = fault->stallStreamAfterLines;
    }
    m_streams.append(stream);

    // Has to run before the first checkpoint is computed, so that the checkpoint covers the user's
    // current rows.
    m_ctx.db.connection().exec(QStringLiteral("SELECT devsync.replicate($1::uuid)"), {stream->userId});
    writeStreamHead(socket, 200, {{"Content-Type", "application/x-ndjson"}});
    // The lambdas hold a plain pointer, which stays valid because m_streams owns the record and
    // close() stops the timer and disconnects the socket before the removal runs.
    Stream* raw = stream.get();
    connect(socket, &QTcpSocket::disconnected, this, [this, raw] { close(*raw); });
    connect(&stream->keepalive, &QTimer::timeout, this, [this, raw] { sendKeepalive(*raw); });
    stream->keepalive.start(m_ctx.settings.keepaliveMs);

    const qint64 target = bucketState(stream->bucket).lastOpId;
    sendCheckpoint(*stream, false);
    // Each send can close the stream, through an injected cut for example, so the flag is tested
    // again between steps.
    if (!stream->closed)
        sendData(*stream, after, target);
    if (!stream->closed)
        sendLine(*stream, {{"checkpoint_complete", QJsonObject{{"last_op_id", QString::number(target)}}}});
    return std::nullopt;
}

void SyncStreamService::sendCheckpoint(Stream& stream, bool diff) {
    const BucketState state = bucketState(stream.bucket);
    quint32 checksum = state.checksum;
    // The fault is used up by the first checkpoint, so the next one on this stream carries the
    // right checksum.
    if (stream.wrongChecksum) {
        checksum += 1;
        stream.wrongChecksum = false;
    }
    const QJsonObject bucket{{"bucket", stream.bucket},
                             {"checksum", static_cast<qint64>(checksum)},
                             {"count", state.count},
                             {"priority", 3}};
    QJsonObject body{{"last_op_id", QString::number(state.lastOpId)}};
    const QString writeCheckpoint = writeCheckpointOf(stream.userId, stream.clientId);
    if (!writeCheckpoint.isEmpty())
        body.insert("write_checkpoint", writeCheckpoint);
    if (diff) {
        body.insert("updated_buckets", QJsonArray{bucket});
        body.insert("removed_buckets", QJsonArray{});
    } else {
        body.insert("buckets", QJsonArray{bucket});
    }
    // Recorded before sending, and wake() compares against these two values. They advance even if
    // a stalled stream swallows the line.
    stream.sentOpId = state.lastOpId;
    stream.sentWriteCheckpoint = writeCheckpoint;
    sendLine(stream, {{diff ? "checkpoint_diff" : "checkpoint", body}});
}

// Sends the operations with after < op_id <= upTo in lines of at most 100; an empty range sends
// nothing. With 250 operations the lines hold 100, 100 and 50, and has_more is true, true, false.
void SyncStreamService::sendData(Stream& stream, qint64 after, qint64 upTo) {
    const PgResult ops = m_ctx.db.connection().exec(
        QStringLiteral(
            "SELECT op_id::text, op, object_type, object_id, data, checksum::text FROM devsync.ops AS o "
            "WHERE o.bucket = $1 AND o.op_id > $2::bigint AND o.op_id <= $3::bigint ORDER BY o.op_id"),
        {stream.bucket, QString::number(after), QString::number(upTo)});
    const int total = static_cast<int>(ops.rows.size());
    QString lineAfter = QString::number(after);
    for (int start = 0; start < total && !stream.closed; start += opsPerDataLine) {
        QJsonArray data;
        const int end = std::min(total, start + opsPerDataLine);
        for (int i = start; i < end; ++i) {
            QJsonObject op{
                {"op_id", ops.text(i, 0)}, {"op", ops.text(i, 1)}, {"checksum", ops.text(i, 5).toLongLong()}};
            // Null columns are left out of the JSON instead of being sent as empty strings.
            if (ops.value(i, 2))
                op.insert("object_type", ops.text(i, 2));
            if (ops.value(i, 3))
                op.insert("object_id", ops.text(i, 3));
            if (ops.value(i, 4))
                op.insert("data", ops.text(i, 4));
            data.append(op);
        }
        const QString next = ops.text(end - 1, 0);
        sendLine(stream, {{"data", QJsonObject{{"bucket", stream.bucket},
                                               {"after", lineAfter},
                                               {"next_after", next},
                                               {"has_more", end < total},
                                               {"data", data}}}});
        // Chains the lines: each one starts at the position where the previous one ended.
        lineAfter = next;
    }
}

// Every line of a stream, keepalives included, passes through here and counts towards the faults.
// With linesBeforeCut at 2, two lines go out whole and the third is cut in half.
void SyncStreamService::sendLine(Stream& stream, const QJsonObject& line) {
    if (stream.closed || !stream.socket)
        return;
    const QByteArray text = compactJson(line) + '\n';
    if (stream.linesBeforeCut == 0) {
        // The connection breaks in the middle of a line.
        writeChunk(stream.socket, text.left(text.size() / 2));
        stream.socket->flush();
        // abort() emits disconnected, whose handler already closes the stream; the close() after
        // it is then a no-op.
        stream.socket->abort();
        close(stream);
        return;
    }
    if (stream.linesBeforeCut > 0)
        --stream.linesBeforeCut;
    // A stalled stream stays open but goes silent, as a server that hangs mid-download.
    if (stream.linesBeforeStall == 0)
        return;
    // The cut counter above runs on during a stall, so a stream with both faults set can still
    // break after going silent.
    if (stream.linesBeforeStall > 0)
        --stream.linesBeforeStall;
    writeChunk(stream.socket, text);
}

void SyncStreamService::sendKeepalive(Stream& stream) {
    // Clamped, so a timer that fires after the expiry reports 0 rather than a negative number.
    const qint64 left = std::max<qint64>(0, stream.expiresAt - DevBackendContext::now());
    sendLine(stream, {{"token_expires_in", left}});
    if (left == 0 && !stream.closed && stream.socket) {
        // The zero-length chunk ends the chunked body properly, so the client sees a finished
        // response and not a broken one. This bypasses sendLine(), so a stalled stream is ended at
        // token expiry as well.
        stream.socket->write("0\r\n\r\n");
        stream.socket->flush();
        stream.socket->disconnectFromHost();
        close(stream);
    }
}

// May be called repeatedly; only the first call has an effect.
void SyncStreamService::close(Stream& stream) {
    if (stream.closed)
        return;
    stream.closed = true;
    stream.keepalive.stop();
    if (stream.socket)
        disconnect(stream.socket, nullptr, this, nullptr);
    // Dropped from the list later, outside the signal that may have called this.
    QMetaObject::invokeMethod(
        this, [this] { m_streams.removeIf([](const std::shared_ptr<Stream>& s) { return s->closed; }); },
        Qt::QueuedConnection);
}

// Brings each open stream of the user up to date and skips those where neither the last operation
// nor the write checkpoint has moved.
void SyncStreamService::wake(const QString& userId) {
    for (const auto& stream : std::as_const(m_streams)) {
        if (stream->closed || stream->userId != userId)
            continue;
        const BucketState state = bucketState(stream->bucket);
        if (state.lastOpId == stream->sentOpId &&
            writeCheckpointOf(userId, stream->clientId) == stream->sentWriteCheckpoint)
            continue;
        // Saved first because sendCheckpoint() overwrites sentOpId. Going from 40 to 45 sends
        // operations 41 to 45; if only the write checkpoint changed, the range is empty and just
        // the diff and the completion line go out.
        const qint64 previous = stream->sentOpId;
        sendCheckpoint(*stream, true);
        if (!stream->closed)
            sendData(*stream, previous, stream->sentOpId);
        if (!stream->closed)
            sendLine(*stream, {{"checkpoint_complete",
                                QJsonObject{{"last_op_id", QString::number(stream->sentOpId)}}}});
    }
}

void SyncStreamService::rowsChanged(const QString& userId) {
    // An empty string can't be cast to uuid, so the query would fail.
    if (userId.isEmpty())
        return;
    m_ctx.db.connection().exec(QStringLiteral("SELECT devsync.replicate($1::uuid)"), {userId});
    wake(userId);
}

void SyncStreamService::checkpointCreated(const QString& userId) {
    wake(userId);
}

HttpResponse SyncStreamService::writeCheckpoint(const HttpRequest& request) {
    HttpResponse refusal;
    const auto claims = authenticate(request, refusal);
    if (!claims)
        return refusal;
    const QString clientId = request.queryValue("client_id");
    const QString userId = claims->value("sub").toString();
    // Counts per user and client: the first call stores and returns 1, the next 2. The single
    // upsert statement keeps the increment atomic.
    const PgResult r = m_ctx.db.connection().exec(
        QStringLiteral(
            "INSERT INTO devsync.write_checkpoints (user_id, client_id, checkpoint) VALUES ($1::uuid, $2, 1) "
            "ON CONFLICT (user_id, client_id) DO UPDATE SET checkpoint = "
            "devsync.write_checkpoints.checkpoint + 1 "
            "RETURNING checkpoint::text"),
        {userId, clientId});
    const QString checkpoint = r.text();
    // Replication here is synchronous, so the checkpoint is reached at once.
    QMetaObject::invokeMethod(
        this, [this, userId] { checkpointCreated(userId); }, Qt::QueuedConnection);
    return HttpResponse::json(200, QJsonObject{{"data", QJsonObject{{"write_checkpoint", checkpoint}}}});
}

} // namespace lw::devbackend

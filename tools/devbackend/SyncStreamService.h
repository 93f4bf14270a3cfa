// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devbackend/DevBackendSettings.h"
#include "tools/devbackend/FaultPlan.h"
#include "tools/devbackend/HttpMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QTcpSocket;

namespace lw::devbackend {

// The sync service: POST /sync/stream answers with newline-delimited JSON (a checkpoint
// of the user's bucket, its operations, checkpoint_complete, later checkpoint_diff
// lines on every change, keepalives until the token expires) and
// GET /write-checkpoint2.json creates a write checkpoint. The bucket is the user's
// operation log in the database, filled from the tables by devsync.replicate.
class SyncStreamService : public QObject {
    Q_OBJECT

  public:
    explicit SyncStreamService(DevBackendContext& context, QObject* parent = nullptr);
    ~SyncStreamService() override;

    // nullopt: the stream has taken over the socket.
    std::optional<HttpResponse> handle(const HttpRequest& request, QTcpSocket* socket,
                                       const std::optional<Fault>& fault);

    // Replicates the user's rows into the bucket and wakes the user's streams.
    void rowsChanged(const QString& userId);
    void checkpointCreated(const QString& userId);

    [[nodiscard]] int openStreams() const;

    static HttpResponse errorBody(int status, const QString& code, const QString& description,
                                  const QString& details = {});

  private:
    struct Stream;
    struct BucketState {
        qint64 lastOpId = 0;
        quint32 checksum = 0;
        qint64 count = 0;
    };

    std::optional<QJsonObject> authenticate(const HttpRequest& request, HttpResponse& refusal) const;
    HttpResponse writeCheckpoint(const HttpRequest& request);
    BucketState bucketState(const QString& bucket) const;
    QString writeCheckpointOf(const QString& userId, const QString& clientId) const;
    void sendCheckpoint(Stream& stream, bool diff);
    void sendData(Stream& stream, qint64 after, qint64 upTo);
    void sendLine(Stream& stream, const QJsonObject& line);
    void sendKeepalive(Stream& stream);
    void close(Stream& stream);
    void wake(const QString& userId);

    DevBackendContext& m_ctx;
    QList<std::shared_ptr<Stream>> m_streams;
};

} // namespace lw::devbackend

// SPDX-License-Identifier: MIT
#pragma once

#include "db/SyncCheckpoint.h"
#include "db/SyncConnector.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

namespace lw {

class SyncStreamConnection;

class SyncDatabase;
struct CheckpointOutcome;

// The online half of the sync client: one streaming download at a time from the sync
// service (reconnecting with a growing delay after failures), the operations stored
// and applied on the database's worker thread, and the upload loop that hands queued
// transactions to the connector and then asks for a write checkpoint.
//
// Everything here runs on the database's thread; a stop() or a new iteration makes
// every coroutine of the earlier one end at its next step.
class SyncStreamingClient final : public QObject {
    Q_OBJECT

  public:
    // The longest stream line taken; a longer one ends the connection.
    static constexpr qsizetype maxLineBytes = 16 * 1024 * 1024;
    // Complete lines waiting to be handled: past this much nothing more is read from the
    // stream until they have been handled, so a fast stream waits in the peer's send
    // queue, not in memory.
    static constexpr qsizetype maxQueuedLineBytes = 4 * 1024 * 1024;

    explicit SyncStreamingClient(SyncDatabase& database);
    ~SyncStreamingClient() override;

    void start(std::shared_ptr<SyncConnector> connector, SyncConnectOptions options);
    void stop();
    [[nodiscard]] bool isActive() const { return m_active; }
    // Local changes entered the upload queue.
    void scheduleUpload();

  private:
    struct IterationEnd {
        std::optional<QString> error;
        std::chrono::milliseconds delay{0};
    };

    [[nodiscard]] bool alive(quint64 iteration) const { return m_active && iteration == m_iteration; }
    [[nodiscard]] bool sessionAlive(quint64 session) const { return m_active && session == m_session; }

    QCoro::Task<> runIteration(quint64 iteration);
    void openStream(const SyncCredentials& credentials, const QByteArray& body, quint64 iteration);
    void onReadyRead(quint64 iteration);
    void onFinished(quint64 iteration);
    QCoro::Task<> processLines(quint64 iteration);
    QCoro::Task<> handleLine(QJsonObject line, quint64 iteration);
    QCoro::Task<> completeCheckpoint(quint64 iteration);
    void endIteration(quint64 iteration);
    void finishIterationSoon(IterationEnd end);
    void dropReply();
    void clearLines();
    void reconnectNow();

    QCoro::Task<> uploadAll(quint64 session);
    QCoro::Task<> requestWriteCheckpoint(quint64 session);
    QCoro::Task<> applyPending(quint64 session);
    void afterApply(const CheckpointOutcome& outcome);

    QCoro::Task<std::optional<SyncCredentials>> credentials();
    void invalidateCredentials();

    void setConnecting();
    void setConnected(bool downloading);
    void setDownloading(bool downloading);
    void setDownloadError(const QString& error);
    void setApplied();
    void setUploading(bool uploading);
    void setUploadError(const std::optional<QString>& error);

    SyncDatabase& m_db;
    Logger m_log;
    std::shared_ptr<SyncConnector> m_connector;
    SyncConnectOptions m_options;
    QNetworkAccessManager m_network;
    QPointer<SyncStreamConnection> m_reply;
    // The line still arriving (or, for a refusal, the start of its answer).
    QByteArray m_buffer;
    // Complete lines not yet handled, as they arrived, and their size together.
    std::deque<QByteArray> m_lines;
    qsizetype m_queuedLineBytes = 0;
    std::optional<IterationEnd> m_iterationEnd;
    bool m_active = false;
    quint64 m_iteration = 0;
    quint64 m_session = 0;
    quint64 m_processing = 0; // the iteration whose lines are being handled, 0: none
    int m_failures = 0;
    std::optional<SyncCredentials> m_credentials;
    QString m_clientId;
    std::optional<SyncCheckpoint> m_target;
    bool m_pendingApply = false;
    bool m_uploading = false;
    // The last dropped upload's error, shown until an upload goes through.
    std::optional<QString> m_droppedUpload;
    bool m_uploadAgain = false;
    QTimer m_reconnectTimer;
    QTimer m_uploadTimer;
};

} // namespace lw

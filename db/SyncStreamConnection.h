// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QSslSocket;

namespace lw {

// One streaming HTTP/1.1 request (a POST whose answer is read as it arrives) over a
// socket of its own, read only as fast as the caller takes the body.
//
// The network access manager reads a reply on a thread of its own without limit (its
// read buffer size is not honoured for HTTP here), so a peer that sends faster than
// the caller takes fills the memory. Here nothing is read from the socket beyond its
// read buffer (readAheadBytes) until the caller reads: a caller that stops reading,
// or whose thread is busy, leaves the rest in the peer's send queue.
//
// https goes through TLS with the system's certificate check; plain http is for
// whatever address the caller accepted. Redirects are not followed (their status is
// the answer).
class SyncStreamConnection final : public QObject {
    Q_OBJECT

  public:
    static constexpr qint64 readAheadBytes = 1024 * 1024;

    explicit SyncStreamConnection(QObject* parent = nullptr);
    ~SyncStreamConnection() override;

    // Sends the request; the answer is announced by readyRead() and finished().
    void post(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body);
    // Closes the socket; no signal follows.
    void abort();

    // The answer's status, 0 until its head has arrived (and after a failure before it).
    [[nodiscard]] int status() const { return m_status; }
    // At most maxBytes of the body (chunked framing removed) from what has arrived.
    QByteArray read(qint64 maxBytes);
    // The body has been read to its end, or the connection failed.
    [[nodiscard]] bool atEnd() const { return m_state == State::Done || m_state == State::Failed; }
    // Why the connection failed; empty when the answer ended as it should.
    [[nodiscard]] QString errorString() const { return m_error; }

  Q_SIGNALS:
    // The head arrived, or more of the body may be read.
    void readyRead();
    // atEnd() became true; emitted once, never from inside read().
    void finished();

  private:
    enum class State {
        Connecting,
        Head,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailer,
        Length,
        UntilClose,
        Done,
        Failed
    };

    void onReadable();
    void onDisconnected();
    void onSocketError();
    bool readHead();
    // Takes one line of framing (without its CRLF); none while it has not fully arrived.
    std::optional<QByteArray> frameLine();
    void fail(const QString& error);
    void end(State state);
    void announceEnd();

    QPointer<QSslSocket> m_socket;
    QByteArray m_request;
    QByteArray m_head;
    State m_state = State::Connecting;
    int m_status = 0;
    qint64 m_remaining = 0;
    QString m_error;
    bool m_endAnnounced = false;
    bool m_endQueued = false;
};

} // namespace lw

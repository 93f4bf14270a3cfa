// SPDX-License-Identifier: MIT
#include "db/SyncStreamConnection.h"

#include <QMetaObject>
#include <QSslSocket>

#include <algorithm>
#include <limits>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// A head line, a chunk size or a trailer longer than this is no HTTP answer we take.
constexpr qint64 maxFrameLineBytes = 8192;
constexpr qint64 maxHeadBytes = 64 * 1024;

// Reads "1a;name=x" as "1a", which is 1 * 16 + 10 = 26. A sign, a "0x" prefix or an empty size
// gives no value, and read() then fails the connection.
std::optional<qint64> parseChunkSize(QByteArray line) {
    const qsizetype extension = line.indexOf(';');
    if (extension >= 0)
        line.truncate(extension);
    line = line.trimmed();
    // 15 hexadecimal digits are far beyond any chunk and cannot overflow.
    if (line.isEmpty() || line.size() > 15)
        return std::nullopt;
    qint64 size = 0;
    for (const char c : line) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        size = size * 16 + digit;
    }
    return size;
}

} // namespace

SyncStreamConnection::SyncStreamConnection(QObject* parent) : QObject(parent) {}

// abort() marks the end as announced before it closes the socket, so no finished() comes out of an
// object being destroyed.
SyncStreamConnection::~SyncStreamConnection() {
    abort();
}

void SyncStreamConnection::post(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers,
                                const QByteArray& body) {
    // One object carries one request at a time. This must come before the resets below, because
    // abort() itself writes the state and the error text.
    abort();
    m_state = State::Connecting;
    m_status = 0;
    m_error.clear();
    m_head.clear();
    m_endAnnounced = false;
    m_endQueued = false;

    const bool tls = url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0;
    const int defaultPort = tls ? 443 : 80;
    const int port = url.port(defaultPort);
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    // A request line needs a path: a URL with only a host and the query x=1 asks for "/?x=1".
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // QUrl gives an IPv6 address without brackets, but the Host header needs them to tell address
    // from port: "::1" on port 8080 becomes "[::1]:8080".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (port != defaultPort)
        host += ':' + QByteArray::number(port);

    m_request = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : headers)
        m_request += name + ": " + value + "\r\n";
    // "Connection: close" makes the peer close after its answer, which is also what ends a body
    // sent without a length or chunks.
    m_request += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    m_request += body;

    auto* socket = new QSslSocket(this);
    m_socket = socket;
    // Without this limit the socket would buffer whatever arrives. With it, unread data fills the
    // peer's send window and slows the peer down.
    socket->setReadBufferSize(readAheadBytes);
    connect(socket, &QSslSocket::readyRead, this, &SyncStreamConnection::onReadable);
    connect(socket, &QSslSocket::disconnected, this, &SyncStreamConnection::onDisconnected);
    connect(socket, &QSslSocket::errorOccurred, this, &SyncStreamConnection::onSocketError);
    const auto send = [this, socket] {
        if (socket == m_socket)
            socket->write(std::exchange(m_request, QByteArray()));
        m_state = State::Head;
    };
    if (tls) {
        // With TLS the request waits for the finished handshake, not just for the connection, so
        // its headers leave encrypted.
        connect(socket, &QSslSocket::encrypted, this, send);
        socket->connectToHostEncrypted(url.host(), static_cast<quint16>(port));
    } else {
        connect(socket, &QSslSocket::connected, this, send);
        socket->connectToHost(url.host(), static_cast<quint16>(port));
    }
}

void SyncStreamConnection::abort() {
    // Set before end() runs: announceEnd() then queues nothing, and a finished() that is already
    // queued finds the flag and stays silent.
    m_endAnnounced = true;
    if (!atEnd())
        m_error = u"Operation canceled"_s;
    // A request that had already ended keeps its Done or Failed state and its error text; one
    // still running becomes Failed.
    end(atEnd() ? m_state : State::Failed);
}

// No value means either that the line is incomplete or that the connection has just failed.
// Callers stop in both cases and retry on the next readyRead if the state still allows it.
std::optional<QByteArray> SyncStreamConnection::frameLine() {
    if (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > maxFrameLineBytes)
            fail(u"The sync service sent a malformed answer (a line of its framing is too long)"_s);
        return std::nullopt;
    }
    QByteArray line = m_socket->readLine(maxFrameLineBytes + 1);
    // The read stops after maxFrameLineBytes + 1 bytes, so a missing line feed means the line was
    // cut at the limit.
    if (!line.endsWith('\n')) {
        fail(u"The sync service sent a malformed answer (a line of its framing is too long)"_s);
        return std::nullopt;
    }
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Returns true once the final head is parsed and the state names the kind of body. A partial head
// stays in m_head between calls, so parsing goes on where the last bytes ended.
bool SyncStreamConnection::readHead() {
    while (m_state == State::Head) {
        const std::optional<QByteArray> line = frameLine();
        if (!line)
            return false;
        if (!line->isEmpty()) {
            m_head += *line + '\n';
            if (m_head.size() > maxHeadBytes) {
                fail(u"The sync service sent a malformed answer (its head is too long)"_s);
                return false;
            }
            continue;
        }
        if (m_head.isEmpty())
            continue; // blank lines before the status line are tolerated
        const QList<QByteArray> lines = m_head.split('\n');
        const QList<QByteArray> statusLine = lines.first().split(' ');
        bool ok = false;
        // "HTTP/1.1 200 OK" splits into three parts, of which the second is the status.
        const int status = statusLine.size() >= 2 && statusLine.first().startsWith("HTTP/1.")
                               ? statusLine.at(1).toInt(&ok)
                               : 0;
        if (!ok || status < 100 || status > 999) {
            fail(u"The sync service sent a malformed answer (no status line)"_s);
            return false;
        }
        m_head.clear();
        if (status < 200)
            continue; // an interim answer: the real one follows
        m_status = status;
        bool chunked = false;
        std::optional<qint64> length;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed().toLower();
            // Only the last coding frames the body, so "gzip, chunked" counts as chunked.
            if (name == "transfer-encoding")
                chunked = value.endsWith("chunked");
            else if (name == "content-length") {
                const qint64 n = value.toLongLong(&ok);
                length = ok && n >= 0 ? std::optional<qint64>(n) : std::nullopt;
            }
        }
        // Chunked framing wins over a Content-Length sent beside it, as HTTP/1.1 requires.
        if (chunked) {
            m_state = State::ChunkSize;
        } else if (length) {
            m_remaining = *length;
            m_state = State::Length;
            // An empty body has to end here: read() ends a body of known length only after taking
            // bytes from it.
            if (m_remaining == 0)
                end(State::Done);
        } else {
            m_state = State::UntilClose;
        }
        return true;
    }
    return false;
}

// Each pass takes bytes, moves to another state or stops for lack of data. The result may be
// shorter than asked, or empty while the answer is still running. When end() or fail() clears
// m_socket, the loop stops as well.
QByteArray SyncStreamConnection::read(qint64 maxBytes) {
    QByteArray out;
    bool more = true;
    while (more && m_socket && out.size() < maxBytes) {
        switch (m_state) {
        case State::ChunkSize: {
            const std::optional<QByteArray> line = frameLine();
            if (!line) {
                more = false;
                break;
            }
            const std::optional<qint64> size = parseChunkSize(*line);
            if (!size) {
                fail(u"The sync service sent a malformed answer (a bad chunk size)"_s);
            } else if (*size == 0) {
                // A chunk of size zero closes the body; trailer lines may follow up to a blank
                // one.
                m_state = State::Trailer;
            } else {
                m_remaining = *size;
                m_state = State::ChunkData;
            }
            break;
        }
        case State::ChunkData:
        case State::Length:
        case State::UntilClose: {
            // With 100 bytes wanted, 60 arrived and 40 left in the chunk, 40 are taken, so the
            // framing after the chunk is not mistaken for body.
            qint64 n = std::min(maxBytes - out.size(), m_socket->bytesAvailable());
            if (m_state != State::UntilClose)
                n = std::min(n, m_remaining);
            if (n <= 0) {
                more = false;
                break;
            }
            out += m_socket->read(n);
            if (m_state == State::UntilClose)
                break;
            m_remaining -= n;
            if (m_remaining == 0) {
                if (m_state == State::Length)
                    end(State::Done);
                else
                    m_state = State::ChunkEnd;
            }
            break;
        }
        case State::ChunkEnd: {
            // A chunk's data is followed by a bare line end, which reads as an empty line.
            // Anything else means the sizes and the data have drifted apart.
            const std::optional<QByteArray> line = frameLine();
            if (!line)
                more = false;
            else if (!line->isEmpty())
                fail(u"The sync service sent a malformed answer (a chunk without its end)"_s);
            else
                m_state = State::ChunkSize;
            break;
        }
        case State::Trailer: {
            const std::optional<QByteArray> line = frameLine();
            if (!line)
                more = false;
            else if (line->isEmpty())
                end(State::Done);
            break;
        }
        default:
            more = false;
            break;
        }
    }
    // The peer's close is seen once everything before it has been read.
    if (m_socket && !atEnd() && m_state != State::Connecting &&
        m_socket->state() == QAbstractSocket::UnconnectedState && m_socket->bytesAvailable() == 0) {
        // Without a declared length the close is the regular end; in the other states it cuts the
        // answer short.
        if (m_state == State::UntilClose)
            end(State::Done);
        else
            fail(u"The sync service closed the connection before the end of its answer"_s);
    }
    return out;
}

void SyncStreamConnection::onReadable() {
    if (m_state == State::Head && !readHead())
        return;
    if (m_state == State::Head || m_state == State::Connecting)
        return;
    Q_EMIT readyRead();
}

void SyncStreamConnection::onDisconnected() {
    if (atEnd())
        return;
    if (m_state == State::Head || m_state == State::Connecting) {
        // The last bytes may arrive together with the close, so the head gets one more chance to
        // be completed.
        readHead();
        if (m_state == State::Head || m_state == State::Connecting) {
            fail(u"The sync service closed the connection before it answered"_s);
            return;
        }
    }
    // What is still buffered is read first; the end follows from read().
    Q_EMIT readyRead();
    // If nothing is buffered, no later data would make the caller read again. Asking for zero
    // bytes skips the loop and runs only the check for the peer's close.
    if (m_socket && !atEnd() && m_socket->bytesAvailable() == 0)
        read(0);
}

void SyncStreamConnection::onSocketError() {
    // A close by the peer is expected here and is judged in onDisconnected() and read(), which
    // know whether the answer was complete.
    if (!m_socket || m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    fail(m_socket->errorString());
}

void SyncStreamConnection::fail(const QString& error) {
    if (atEnd())
        return;
    m_error = error;
    end(State::Failed);
}

void SyncStreamConnection::end(State state) {
    m_state = state;
    // Nothing more is taken: the socket goes (its signals with it).
    if (QSslSocket* socket = m_socket) {
        // The member is cleared and the signals cut before the socket is aborted, so the abort
        // cannot re-enter onDisconnected(). Deletion is deferred because this may run inside one
        // of the socket's own signals.
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    announceEnd();
}

void SyncStreamConnection::announceEnd() {
    if (m_endQueued || m_endAnnounced)
        return;
    // The signal goes through the event loop, so a caller inside read() gets its bytes before it
    // hears of the end. The flag is checked again on delivery because abort() may come in between.
    m_endQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_endAnnounced)
                return;
            m_endAnnounced = true;
            Q_EMIT finished();
        },
        Qt::QueuedConnection);
}

} // namespace lw

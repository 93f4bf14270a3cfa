// SPDX-License-Identifier: MIT
#include "runner/SingleInstance.h"

#include "engine/log/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace lw {

namespace {

const Logger kSingleInstanceLog{QStringLiteral("SingleInstance")};
const QByteArray kAccepted = QByteArrayLiteral("ok\n");

// The user on the other end of a connected local socket; false when it cannot be told.
bool peerIsSameUser(const QLocalSocket& socket) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

QByteArray encode(const QStringList& arguments) {
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> decode(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isString())
            return std::nullopt;
        out << v.toString();
    }
    return out;
}

} // namespace

SingleInstance::SingleInstance(QString serverName) : m_serverName(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo dir(runtime);
    if (!runtime.isEmpty() && dir.isDir() && dir.ownerId() == getuid())
        return QDir(runtime).filePath(QStringLiteral("LanternWise.instance"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("LanternWise-%1.instance").arg(getuid()));
}

SingleInstance::Contact SingleInstance::contactRunningInstance(const QStringList& arguments, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs)) {
        // No file, or a file nobody listens on: no instance runs. Anything else (a full
        // queue of pending connections, a connection that does not complete) means one
        // runs and is slow.
        const auto error = socket.error();
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            return Contact::NoInstance;
        if (error == QLocalSocket::SocketAccessError) {
            kSingleInstanceLog.warning(QStringLiteral("The instance socket cannot be used"),
                                       socket.errorString());
            return Contact::NoInstance;
        }
        return Contact::Unresponsive;
    }
    // A socket in a shared directory could belong to someone else: never hand them a
    // deep link. listen() then finds the name taken and the process runs on its own.
    if (!peerIsSameUser(socket)) {
        kSingleInstanceLog.warning(
            QStringLiteral("Running instance belongs to another user; starting on its own"));
        return Contact::NoInstance;
    }
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return Contact::Unresponsive;
    QByteArray answer;
    while (!answer.endsWith('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    answer += socket.readAll();
    if (answer != kAccepted) {
        kSingleInstanceLog.warning(QStringLiteral("Running instance did not answer in time"));
        return Contact::Unresponsive;
    }
    return Contact::Forwarded;
}

SingleInstance::Listen SingleInstance::listen() {
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection())
                onConnection(socket);
        });
    }
    if (m_server->isListening() || m_server->listen(m_serverName))
        return Listen::Listening;
    // The name exists. It is a leftover only when nobody accepts on it; a connection that
    // succeeds, however slow its answer would be, belongs to a running instance.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    const bool accepted = probe.waitForConnected(kAnswerTimeoutMs);
    const auto error = probe.error();
    probe.abort();
    if (accepted ||
        (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError))
        return Listen::Taken;
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        kSingleInstanceLog.warning(QStringLiteral("Could not listen for later starts"),
                                   m_server->errorString());
        return Listen::Failed;
    }
    return Listen::Listening;
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments, int attempts, int timeoutMs) {
    bool taken = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        switch (contactRunningInstance(arguments, timeoutMs)) {
        case Contact::Forwarded:
            return Claim::Forwarded;
        case Contact::Unresponsive:
            break;
        case Contact::NoInstance:
            switch (listen()) {
            case Listen::Listening:
            case Listen::Failed:
                return Claim::Primary;
            case Listen::Taken:
                // Another user's socket on a shared name keeps refusing our hand-over;
                // after one more look the process runs on its own, without serving.
                if (taken)
                    return Claim::Primary;
                taken = true;
                break;
            }
            break;
        }
    }
    kSingleInstanceLog.warning(
        QStringLiteral("LanternWise is already running but does not answer; this start ends"));
    return Claim::Unresponsive;
}

void SingleInstance::onConnection(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsSameUser(*socket)) {
        kSingleInstanceLog.warning(QStringLiteral("Refused a connection from another user"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto* buffer = new QByteArray;
    connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        if (buffer->size() > kMaxMessageBytes) {
            socket->abort();
            return;
        }
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0)
            return;
        const std::optional<QStringList> arguments = decode(buffer->left(end));
        if (!arguments) {
            socket->abort();
            return;
        }
        socket->write(kAccepted);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT activated(*arguments);
    });
}

} // namespace lw

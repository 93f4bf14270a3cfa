// SPDX-License-Identifier: MIT
#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace lw::test {

// A TCP relay on loopback between one device and the backend: cut() drops every
// connection through it and refuses new ones until mend(), as a network that goes away
// under the device.
class CuttableProxy : public QObject {
  public:
    explicit CuttableProxy(quint16 targetPort) : m_targetPort(targetPort) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("proxy cannot listen");
    }

    [[nodiscard]] QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    [[nodiscard]] bool isCut() const { return m_cut; }

    void cut() {
        m_cut = true;
        for (const Pair& pair : m_pairs) {
            if (pair.device)
                pair.device->abort();
            if (pair.backend)
                pair.backend->abort();
        }
        m_pairs.clear();
    }
    void mend() { m_cut = false; }

  private:
    struct Pair {
        QPointer<QTcpSocket> device;
        QPointer<QTcpSocket> backend;
    };

    void accept() {
        while (QTcpSocket* device = m_server.nextPendingConnection()) {
            device->setParent(this);
            if (m_cut) {
                device->abort();
                device->deleteLater();
                continue;
            }
            auto* backend = new QTcpSocket(this);
            relay(device, backend);
            relay(backend, device);
            backend->connectToHost(QHostAddress::LocalHost, m_targetPort);
            m_pairs.push_back({device, backend});
        }
    }

    // Bytes written before the backend side is connected wait in its write buffer.
    static void relay(QTcpSocket* from, QTcpSocket* to) {
        connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
        connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
        connect(from, &QTcpSocket::disconnected, from, &QObject::deleteLater);
    }

    quint16 m_targetPort;
    QTcpServer m_server;
    std::vector<Pair> m_pairs;
    bool m_cut = false;
};

} // namespace lw::test

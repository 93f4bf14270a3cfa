// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lw {

// One side of the message pipe between the runner and the app. Messages are opaque
// bytes addressed to a channel name; an absent reply means "no handler".
class BinaryMessenger {
  public:
    using Handler = std::function<QCoro::Task<QByteArray>(QByteArray)>;

    virtual ~BinaryMessenger() = default;
    BinaryMessenger(const BinaryMessenger&) = delete;
    BinaryMessenger& operator=(const BinaryMessenger&) = delete;

    // Delivers the message to the peer's handler of `channel` on a later turn of the
    // event loop; answers its reply, or nullopt when the peer has no handler.
    virtual QCoro::Task<std::optional<QByteArray>> send(QString channel, QByteArray message) = 0;

    // Installs (or with an empty handler removes) the handler for messages from the peer.
    virtual void setMessageHandler(const QString& channel, Handler handler) = 0;

  protected:
    BinaryMessenger() = default;
};

// Both ends of an in-process pipe. Each end's sends reach the other end's handlers, so
// neither side calls into the other's objects directly.
class MessengerPair {
  public:
    MessengerPair();
    ~MessengerPair();

    [[nodiscard]] BinaryMessenger& appSide();
    [[nodiscard]] BinaryMessenger& hostSide();

  private:
    class End;
    std::unique_ptr<End> m_app;
    std::unique_ptr<End> m_host;
};

} // namespace lw

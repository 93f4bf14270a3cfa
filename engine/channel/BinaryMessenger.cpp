// SPDX-License-Identifier: MIT
#include "engine/channel/BinaryMessenger.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace lw {

class MessengerPair::End final : public BinaryMessenger {
  public:
    End* peer = nullptr;
    QHash<QString, Handler> handlers;

    QCoro::Task<std::optional<QByteArray>> send(QString channel, QByteArray message) override {
        // Replies never arrive synchronously: the caller always resumes on a later turn.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        const auto it = peer->handlers.constFind(channel);
        if (it == peer->handlers.cend() || !*it)
            co_return std::nullopt;
        const Handler handler = *it;
        co_return co_await handler(std::move(message));
    }

    void setMessageHandler(const QString& channel, Handler handler) override {
        if (handler)
            handlers.insert(channel, std::move(handler));
        else
            handlers.remove(channel);
    }
};

MessengerPair::MessengerPair() : m_app(std::make_unique<End>()), m_host(std::make_unique<End>()) {
    m_app->peer = m_host.get();
    m_host->peer = m_app.get();
}

MessengerPair::~MessengerPair() = default;

BinaryMessenger& MessengerPair::appSide() {
    return *m_app;
}
BinaryMessenger& MessengerPair::hostSide() {
    return *m_host;
}

} // namespace lw

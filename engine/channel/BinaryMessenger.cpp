// SPDX-License-Identifier: MIT
#include "engine/channel/BinaryMessenger.h"

#include <QObject>
#include <QTimer>

#include <coroutine>

namespace lw {

namespace {

// Resumes the awaiting coroutine on a later turn of the event loop, or never once
// `context` is gone: a send still on its way when its pipe is torn down (a restart in one
// process, the end of a test) must not run on into the freed ends.
class LaterTurn {
  public:
    explicit LaterTurn(QObject& context) : m_context(context) {}
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        QTimer::singleShot(0, &m_context, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}

  private:
    QObject& m_context;
};

} // namespace

class MessengerPair::End final : public BinaryMessenger {
  public:
    End* peer = nullptr;
    QHash<QString, Handler> handlers;
    // Owns the turns of the sends on their way: they end with this end.
    QObject turns;

    QCoro::Task<std::optional<QByteArray>> send(QString channel, QByteArray message) override {
        // Replies never arrive synchronously: the caller always resumes on a later turn.
        co_await LaterTurn(turns);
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

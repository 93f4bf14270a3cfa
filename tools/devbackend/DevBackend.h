// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devbackend/AuthService.h"
#include "tools/devbackend/DevBackendSettings.h"
#include "tools/devbackend/FaultPlan.h"
#include "tools/devbackend/RestService.h"
#include "tools/devbackend/SyncStreamService.h"

#include <QObject>

#include <memory>

namespace lw::devbackend {

class HttpServer;

// The local backend's HTTP side on 127.0.0.1: /auth/v1, /rest/v1, /functions/v1 behind
// the publishable-key check of the gateway, and the sync service's /sync/stream and
// /write-checkpoint2.json.
class DevBackend : public QObject {
    Q_OBJECT

  public:
    DevBackend(DevBackendSettings settings, BackendDatabase& db, QObject* parent = nullptr);
    ~DevBackend() override;

    // Listens on loopback only; port 0 picks a free one. Returns the port (0: failed).
    quint16 listen(quint16 port = 0);
    [[nodiscard]] QString baseUrl() const { return m_ctx.baseUrl; }
    [[nodiscard]] const DevBackendSettings& settings() const { return m_ctx.settings; }
    // The address, key and endpoint an application build uses against this backend.
    [[nodiscard]] QString buildSettingsText() const;

    [[nodiscard]] FaultPlan& faults() { return m_faults; }
    [[nodiscard]] AuthService& auth() { return m_auth; }
    [[nodiscard]] SyncStreamService& sync() { return *m_sync; }
    void setAutoConfirm(bool on) { m_ctx.settings.autoConfirm = on; }
    void setAccessTokenSeconds(int seconds) { m_ctx.settings.accessTokenSeconds = seconds; }
    [[nodiscard]] int requestCount() const { return m_requests; }

    // Answers one request; false when the socket was taken over (a stream) or closed.
    void dispatch(const HttpRequest& request, QTcpSocket* socket);

  private:
    std::optional<HttpResponse> answer(const HttpRequest& request, QTcpSocket* socket,
                                       const std::optional<Fault>& fault);
    std::optional<HttpResponse> gateway(const HttpRequest& request) const;
    HttpResponse functions(const HttpRequest& request, const QString& name);
    HttpResponse faultResponse(const HttpRequest& request, const Fault& fault) const;

    DevBackendContext m_ctx;
    FaultPlan m_faults;
    AuthService m_auth;
    RestService m_rest;
    std::unique_ptr<SyncStreamService> m_sync;
    std::unique_ptr<HttpServer> m_server;
    int m_requests = 0;
};

} // namespace lw::devbackend

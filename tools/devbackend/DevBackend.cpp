// SPDX-License-Identifier: MIT
#include "tools/devbackend/DevBackend.h"

#include <QAbstractHttpServer>
#include <QDebug>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace lw::devbackend {

// Hands every parsed request to the backend; the backend writes the raw response.
class HttpServer : public QAbstractHttpServer {
  public:
    explicit HttpServer(DevBackend& backend) : m_backend(backend) {}

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        HttpRequest r;
        r.method = methodName(request.method());
        r.path = request.url().path();
        r.query = request.query();
        r.headers = request.headers();
        r.body = request.body();
        m_backend.dispatch(r, socket);
        // True tells the base class the request is taken, so it does not call missingHandler. That
        // also holds when the answer is delayed or the socket was handed to a stream.
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override {
        writeResponse(socket, HttpResponse::json(404, QJsonObject{{"message", "Not Found"}}));
    }

  private:
    static QByteArray methodName(QHttpServerRequest::Method method) {
        switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        // Any other method becomes "OTHER", which is not in the routed set of functions() and gets
        // a 405 there.
        default:
            return "OTHER";
        }
    }
    DevBackend& m_backend;
};

// The services keep using m_ctx, so it has to be declared, and thereby built, before them. The
// settings are copied rather than moved because the same initializer still reads jwtSecret from
// the parameter.
DevBackend::DevBackend(DevBackendSettings settings, BackendDatabase& db, QObject* parent)
    : QObject(parent), m_ctx{settings, db, Jwt(settings.jwtSecret), {}, {}, {}}, m_auth(m_ctx),
      m_rest(m_ctx, m_auth), m_sync(std::make_unique<SyncStreamService>(m_ctx)),
      m_server(std::make_unique<HttpServer>(*this)) {
    // These callbacks let code that holds only the context reach the sync service. They
    // dereference m_sync when called, so they must not run once the destructor has reset it.
    m_ctx.rowsChanged = [this](const QString& userId) { m_sync->rowsChanged(userId); };
    m_ctx.checkpointCreated = [this](const QString& userId) { m_sync->checkpointCreated(userId); };
}

DevBackend::~DevBackend() {
    // The sync service goes while the server still exists. Left to the reverse order of
    // declaration, the server would be destroyed first.
    m_sync.reset();
    m_server.reset();
}

quint16 DevBackend::listen(quint16 port) {
    // The address is built from the bound port, since the requested one may be 0. If listening
    // fails, baseUrl keeps its previous value.
    const quint16 bound = m_server->listen(QHostAddress::LocalHost, port);
    if (bound)
        m_ctx.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(bound);
    return bound;
}

QString DevBackend::buildSettingsText() const {
    // %1 is used twice because one server answers both the backend and the sync routes. Passing
    // both values to a single arg call keeps a percent sequence in the key from being replaced in
    // turn.
    return QStringLiteral("-DLW_BACKEND_URL=%1 -DLW_BACKEND_PUBLISHABLE_KEY=%2 -DLW_SYNC_ENDPOINT=%1")
        .arg(m_ctx.baseUrl, m_ctx.settings.publishableKey);
}

// An empty result lets the request pass. The header wins over the query parameter, which is read
// only when the header is missing or empty.
std::optional<HttpResponse> DevBackend::gateway(const HttpRequest& request) const {
    QByteArray key = request.header("apikey");
    if (key.isEmpty())
        key = request.queryValue(QStringLiteral("apikey")).toUtf8();
    if (key.isEmpty())
        return HttpResponse::json(
            401, QJsonObject{{"message", "No API key found in request"},
                             {"hint", "No `apikey` request header or url param was found."}});
    if (key != m_ctx.settings.publishableKey.toUtf8())
        return HttpResponse::json(
            401, QJsonObject{{"message", "Invalid API key"},
                             {"hint", "Double check your Supabase `anon` or `service_role` API key."}});
    return std::nullopt;
}

HttpResponse DevBackend::faultResponse(const HttpRequest& request, const Fault& fault) const {
    const QString path = request.path;
    const QString message =
        fault.message.isEmpty() ? QString::fromLatin1(reasonPhrase(fault.status)) : fault.message;
    if (path.startsWith(QLatin1String("/auth/v1"))) {
        const QString code = fault.code.isEmpty() ? QStringLiteral("unexpected_failure") : fault.code;
        // The versions compare as bytes, which matches their order in time because year, month and
        // day have fixed widths. A missing header is empty, sorts lowest and gets the older body,
        // where "code" is the numeric status and "error_code" the text.
        if (request.header("X-Supabase-Api-Version") >= "2024-01-01")
            return HttpResponse::json(
                fault.status, QJsonObject{{"code", code}, {"message", message}},
                {{"x-sb-error-code", code.toUtf8()}, {"X-Supabase-Api-Version", "2024-01-01"}});
        return HttpResponse::json(fault.status,
                                  QJsonObject{{"code", fault.status}, {"error_code", code}, {"msg", message}},
                                  {{"x-sb-error-code", code.toUtf8()}});
    }
    if (path.startsWith(QLatin1String("/rest/v1"))) {
        if (fault.omitCode)
            return HttpResponse::json(fault.status,
                                      QJsonObject{{"message", message}, {"hint", QJsonValue()}});
        return HttpResponse::json(fault.status, QJsonObject{{"code", fault.code},
                                                            {"details", QJsonValue()},
                                                            {"hint", QJsonValue()},
                                                            {"message", message}});
    }
    if (path.startsWith(QLatin1String("/functions/v1"))) {
        if (!fault.code.isEmpty())
            return HttpResponse::json(fault.status, QJsonObject{{"error", fault.code}, {"message", message}});
        return HttpResponse::json(fault.status, QJsonObject{{"code", fault.status}, {"message", message}});
    }
    // Any path outside the three areas above ends here, not just the sync routes.
    return SyncStreamService::errorBody(
        fault.status, fault.code.isEmpty() ? QStringLiteral("PSYNC_S2003") : fault.code, message);
}

void DevBackend::dispatch(const HttpRequest& request, QTcpSocket* socket) {
    ++m_requests;
    // Taking a fault removes it from the plan, so it is spent even if the client leaves during the
    // delay. The counter above has already included the request.
    std::optional<Fault> fault = m_faults.take(request.path);
    // Which request took a planned fault is what a failing test's trace needs first.
    if (fault)
        qInfo().noquote() << "Dev backend: planned fault for" << request.method << request.path;
    if (fault && fault->delayMs > 0) {
        Fault rest = *fault;
        rest.delayMs = 0;
        // This tells whether anything besides the delay is left to do. delay=500 alone passes no
        // fault on, so the normal answer follows after half a second; with status=503 added, the
        // rest still carries the 503. The line counts test for >= 0 because 0 is a real setting
        // and -1 means unset.
        const bool more = rest.status > 0 || rest.resetConnection || rest.cutStreamAfterLines >= 0 ||
                          rest.wrongChecksum || rest.stallStreamAfterLines >= 0;
        // The client may disconnect during the wait and the socket be deleted, which the QPointer
        // shows as null. The request is captured by copy because the caller's object is gone by
        // then, and with this as context the timer does not fire after the backend is destroyed.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(fault->delayMs, this, [this, request, guard, rest, more] {
            if (!guard)
                return;
            if (auto response = answer(request, guard, more ? std::optional<Fault>(rest) : std::nullopt))
                writeResponse(guard, *response);
        });
        return;
    }
    if (auto response = answer(request, socket, fault))
        writeResponse(socket, *response);
}

std::optional<HttpResponse> DevBackend::answer(const HttpRequest& request, QTcpSocket* socket,
                                               const std::optional<Fault>& fault) {
    // Planned faults come before routing and the key check, so a reset or a status is delivered
    // even to a request without a key. A reset wins when both are set.
    if (fault && fault->resetConnection) {
        // Broken off in the middle of the answer, so no client can take it for a reply.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n{\"partial\":");
        // abort() discards unsent data, so the flush must come first. The client then gets 11
        // bytes of the 64 announced before the connection drops.
        socket->flush();
        socket->abort();
        return std::nullopt;
    }
    if (fault && fault->status > 0)
        return faultResponse(request, *fault);
    const QString& path = request.path;
    try {
        if (path.startsWith(QLatin1String("/auth/v1/"))) {
            // Dropping 8 characters keeps the slash: "/auth/v1/token" becomes "/token". The
            // functions route below drops 14, slash included, which leaves a bare name such as
            // "delete_account".
            const QString rest = path.mid(8);
            // Opened in a browser, without the key: the authorize page and e-mail links.
            if (rest != QLatin1String("/authorize") && rest != QLatin1String("/verify")) {
                if (auto refused = gateway(request))
                    return refused;
            }
            return m_auth.handle(request, rest);
        }
        if (path.startsWith(QLatin1String("/rest/v1/"))) {
            if (auto refused = gateway(request))
                return refused;
            return m_rest.handle(request, path.mid(8));
        }
        if (path.startsWith(QLatin1String("/functions/v1/"))) {
            if (auto refused = gateway(request))
                return refused;
            return functions(request, path.mid(14));
        }
        // These paths must match exactly and do not pass the gateway check. Only this service
        // receives the fault, for its cut, stall and checksum settings; a reset or a status was
        // answered above.
        if (path == QLatin1String("/sync/stream") || path == QLatin1String("/write-checkpoint2.json"))
            return m_sync->handle(request, socket, fault);
    } catch (const PgError& error) {
        // The connection is shared by all requests, so a transaction left open by the error has to
        // end here or the next BEGIN would land inside it.
        m_ctx.db.connection().rollbackQuietly();
        return HttpResponse::json(500, QJsonObject{{"code", error.sqlState}, {"message", error.message}});
    }
    return HttpResponse::json(404, QJsonObject{{"message", "no Route matched with those values"}});
}

// The order of the checks decides the answer. HEAD gets 405 before the token is looked at, an
// unknown name without a token gets 401 rather than 404, and GET on delete_account gets its 405
// only with a valid token.
HttpResponse DevBackend::functions(const HttpRequest& request, const QString& name) {
    static const QSet<QByteArray> routed{"POST", "GET", "PUT", "PATCH", "DELETE", "OPTIONS"};
    if (!routed.contains(request.method))
        return HttpResponse::json(405, QJsonObject{{"code", 405}, {"message", "Method not allowed"}});
    const QByteArray token = request.authorization({"Bearer"});
    if (token.isEmpty())
        return HttpResponse::json(401,
                                  QJsonObject{{"code", 401}, {"message", "Missing authorization header"}});
    const auto claims = m_auth.verifyAccessToken(token);
    if (!claims)
        return HttpResponse::json(401, QJsonObject{{"code", 401}, {"message", "Invalid JWT"}});
    if (name != QLatin1String("delete_account"))
        return HttpResponse::json(
            404, QJsonObject{{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});
    if (request.method != "POST")
        return HttpResponse::json(405, QJsonObject{{"error", "Method not allowed"}});
    // As the deployed function does: the caller's rows with the caller's rights, then the user.
    const QString userId = claims->value("sub").toString();
    // asRequest commits before it returns, so the rows are gone before the user is removed. If the
    // procedure fails, it has rolled back, and the 500 leaves both rows and user in place.
    try {
        m_ctx.db.asRequest(
            *claims, [](PgConnection& c) { c.exec(QStringLiteral("SELECT public.delete_user_data()")); });
    } catch (const PgError& error) {
        return HttpResponse::json(500, QJsonObject{{"error", error.message}});
    }
    // This has to follow the commit above, so that the sync service finds the rows already
    // deleted. A PgError from here on is handled by the catch in answer().
    m_sync->rowsChanged(userId);
    m_auth.deleteUser(userId);
    return HttpResponse::json(200, QJsonObject{{"deleted", true}});
}

} // namespace lw::devbackend

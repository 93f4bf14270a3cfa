// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devbackend/DevBackendSettings.h"
#include "tools/devbackend/HttpMessage.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace lw::devbackend {

class AuthService;

// The REST routes under /rest/v1 over the public schema: reads with filters, upserts,
// patches, deletes and procedure calls. Every request runs in one transaction as the
// role of its token with the token's claims set, so row-level security is the
// database's own.
class RestService {
  public:
    RestService(DevBackendContext& context, AuthService& auth) : m_ctx(context), m_auth(auth) {}

    // path is the part after /rest/v1.
    HttpResponse handle(const HttpRequest& request, const QString& path);

    // Maps a SQLSTATE to the HTTP status of the REST layer (withUser: a user token was sent).
    [[nodiscard]] static int statusOf(const QString& sqlState, bool withUser);

  private:
    struct Column {
        QString name;
        QString type;
    };
    struct Table {
        QList<Column> columns;
        QStringList primaryKey;
        [[nodiscard]] const Column* find(const QString& name) const;
    };
    struct Where {
        QString sql;
        QList<PgParam> params;
    };

    HttpResponse read(const HttpRequest& request, const QString& table, const QJsonObject& claims,
                      bool withUser);
    HttpResponse upsert(const HttpRequest& request, const QString& table, const QJsonObject& claims,
                        bool withUser);
    HttpResponse update(const HttpRequest& request, const QString& table, const QJsonObject& claims,
                        bool withUser);
    HttpResponse remove(const HttpRequest& request, const QString& table, const QJsonObject& claims,
                        bool withUser);
    HttpResponse rpc(const HttpRequest& request, const QString& function, const QJsonObject& claims,
                     bool withUser);

    const Table* table(const QString& name);
    Where filters(const HttpRequest& request, const Table& table, int firstParam);
    static HttpResponse errorBody(int status, const QString& code, const QString& message,
                                  const std::optional<QString>& details = std::nullopt,
                                  const std::optional<QString>& hint = std::nullopt);

    DevBackendContext& m_ctx;
    AuthService& m_auth;
    QHash<QString, Table> m_tables;
};

} // namespace lw::devbackend

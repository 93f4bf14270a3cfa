// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

class QTcpSocket;

namespace lw::devbackend {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;

    // Case-insensitive; several headers of one name are joined with ", ".
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
    [[nodiscard]] QString queryValue(const QString& key) const {
        return query.queryItemValue(key, QUrl::FullyDecoded);
    }
    [[nodiscard]] bool hasQuery(const QString& key) const { return query.hasQueryItem(key); }
    // The token of "Authorization: <scheme> <token>" when the scheme is one of those given.
    [[nodiscard]] QByteArray authorization(std::initializer_list<const char*> schemes) const;
};

struct HttpResponse {
    int status = 200;
    HeaderList headers;
    QByteArray body;

    static HttpResponse json(int status, const QJsonValue& value, HeaderList headers = {});
    static HttpResponse empty(int status, HeaderList headers = {}) {
        return {status, std::move(headers), {}};
    }
};

[[nodiscard]] QByteArray reasonPhrase(int status);
// Writes a complete response with Content-Length.
void writeResponse(QTcpSocket* socket, const HttpResponse& response);
// Starts a chunked response whose body follows with writeChunk.
void writeStreamHead(QTcpSocket* socket, int status, const HeaderList& headers);
void writeChunk(QTcpSocket* socket, const QByteArray& data);

[[nodiscard]] QByteArray compactJson(const QJsonValue& value);

} // namespace lw::devbackend

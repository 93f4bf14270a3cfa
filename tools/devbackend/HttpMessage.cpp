// SPDX-License-Identifier: MIT
#include "tools/devbackend/HttpMessage.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QTcpSocket>

namespace lw::devbackend {

// Looks up headers in a parsed request and turns responses into bytes on a QTcpSocket, either
// whole or as a chunked stream. A complete response takes one writeResponse call; a stream takes
// writeStreamHead first and then writeChunk for each piece of the body. JSON bodies come from
// compactJson by way of HttpResponse::json. The functions keep no state between calls, so the
// order of a stream's writes rests with the caller.
QByteArray HttpRequest::header(const QByteArray& name) const {
    QByteArray joined;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            if (!joined.isEmpty())
                joined += ", ";
            joined += value;
        }
    }
    return joined;
}

QByteArray HttpRequest::authorization(std::initializer_list<const char*> schemes) const {
    const QByteArray value = header("Authorization").trimmed();
    const qsizetype space = value.indexOf(' ');
    // Covers a missing header and a scheme without a token: after trimming, "Bearer" alone has no
    // space, so indexOf gives -1.
    if (space <= 0)
        return {};
    const QByteArray scheme = value.left(space);
    // An unlisted scheme gives the same empty result as no header; "bearer abc" with "Bearer"
    // accepted gives "abc".
    for (const char* accepted : schemes) {
        if (scheme.compare(accepted, Qt::CaseInsensitive) == 0)
            return value.mid(space + 1).trimmed();
    }
    return {};
}

QByteArray compactJson(const QJsonValue& value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Scalars: wrap in an array and strip the brackets.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The number 5 is rendered as [5], three bytes, so mid(1, 1) leaves 5.
    return text.mid(1, text.size() - 2);
}

HttpResponse HttpResponse::json(int status, const QJsonValue& value, HeaderList headers) {
    headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    return {status, std::move(headers), compactJson(value)};
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 300:
        return "Multiple Choices";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // Codes outside the list can occur, since RestService::statusOf passes on SQLSTATEs such as
    // PT418 as status 418.
    default:
        return "Status";
    }
}

// Date and Content-Length are generated here, so response.headers should not carry them. The C
// locale keeps day and month names English, as the HTTP date format requires.
void writeResponse(QTcpSocket* socket, const HttpResponse& response) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [key, value] : response.headers)
        out += key + ": " + value + "\r\n";
    // As the hosted backend does: clients learn the server's time from it.
    out += "Date: " +
           QLocale::c()
               .toString(QDateTime::currentDateTimeUtc(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'")
               .toLatin1() +
           "\r\n";
    // HTTP allows no body with 204 and 304, so body bytes are dropped for both.
    if (response.status != 204 && response.status != 304)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n";
    if (response.status != 204 && response.status != 304)
        out += response.body;
    socket->write(out);
}

void writeStreamHead(QTcpSocket* socket, int status, const HeaderList& headers) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [key, value] : headers)
        out += key + ": " + value + "\r\n";
    out += "Transfer-Encoding: chunked\r\nCache-Control: no-cache\r\n\r\n";
    socket->write(out);
    // Sends the head at once, so the client sees the status before the first chunk exists.
    socket->flush();
}

void writeChunk(QTcpSocket* socket, const QByteArray& data) {
    // A chunk of size zero marks the end of a chunked body, so writing one here would end the
    // stream early.
    if (data.isEmpty())
        return;
    // The size line is hexadecimal: 26 bytes of data are announced as 1a.
    socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
    socket->flush();
}

} // namespace lw::devbackend

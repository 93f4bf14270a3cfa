// SPDX-License-Identifier: MIT
#pragma once

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace lw::test {

// Plain HTTP requests for tests, each run to its end on a local event loop.
struct HttpProbe {
    // A request that got no HTTP response keeps status 0, because the missing attribute converts
    // to 0; `error` then tells network failures apart.
    struct Answer {
        int status = 0;
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;

        // QJsonDocument takes only an array or an object at the top, so a bare value is wrapped
        // first: the body 42 becomes [42] and its element 0 is returned. An empty or malformed
        // body gives an undefined value.
        [[nodiscard]] QJsonValue json() const {
            const QJsonDocument doc = QJsonDocument::fromJson(body);
            if (doc.isArray())
                return doc.array();
            if (doc.isObject())
                return doc.object();
            return QJsonDocument::fromJson("[" + body + "]").array().at(0);
        }
        // Header names compare without regard to case, as HTTP defines them. The first match wins,
        // and a missing header gives an empty array.
        [[nodiscard]] QByteArray header(const QByteArray& name) const {
            for (const auto& [k, v] : headers) {
                if (k.compare(name, Qt::CaseInsensitive) == 0)
                    return v;
            }
            return {};
        }
    };

    QNetworkAccessManager nam;
    QString base;
    QByteArray apikey;

    // Blocks until the reply finishes or 20 seconds have passed, then returns whatever has
    // arrived. The timer has the loop as its context, so it cannot fire into a loop that is gone.
    Answer send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                QList<std::pair<QByteArray, QByteArray>> headers = {}, bool withKey = true) {
        QNetworkRequest request(QUrl(base + path));
        // A redirect is returned as the answer itself, so a test can check its status and Location
        // header.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (withKey)
            request.setRawHeader("apikey", apikey);
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Set last, so a caller's header replaces the key or the content type set above under the
        // same name.
        for (const auto& [k, v] : headers)
            request.setRawHeader(k, v);
        QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.headers = reply->rawHeaderPairs();
        answer.error = reply->error();
        reply->deleteLater();
        return answer;
    }

    static std::pair<QByteArray, QByteArray> bearer(const QString& token) {
        return {"Authorization", "Bearer " + token.toUtf8()};
    }
};

} // namespace lw::test

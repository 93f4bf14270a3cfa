// SPDX-License-Identifier: MIT
#include "library/PageRequests.h"

#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QPointer>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// An invalid, null or empty answer all mean that no id came back, so callers never receive an
// empty id.
std::optional<QString> idResult(const QVariant& result) {
    const QString id = result.toString();
    if (!result.isValid() || result.isNull() || id.isEmpty())
        return std::nullopt;
    return id;
}

// No value becomes an invalid QVariant, which QML sees as undefined, unlike an empty string.
QVariant optionalText(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

} // namespace

PageRequests::PageRequests(QObject* parent) : QObject(parent) {}

PageRequests::~PageRequests() = default;

bool PageRequests::copyText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return true;
}

void PageRequests::finish(int requestId, const QVariant& result) {
    // Kept for a request answered while it was still being sent.
    m_answers.insert(requestId, result);
    Q_EMIT finished(requestId, result);
}

// Sends a request to the page as a signal and suspends until finish() is called with the same id.
// All the methods below go through it and differ only in the kind, the arguments and how they read
// the answer.
QCoro::Task<QVariant> PageRequests::request(QString kind, QVariantMap arguments) {
    QPointer<PageRequests> self(this);
    // Each request has its own number, so several may be open at once. With 4 and 5 waiting,
    // finish(5) wakes both: 5 returns its answer, while 4 sees another id and waits again.
    const int id = m_nextId++;
    Q_EMIT requested(id, kind, arguments);
    while (self) {
        // Looked up before waiting: a handler that calls finish() during the emit above has
        // already sent its signal, and waiting for it now would never end.
        if (m_answers.contains(id))
            co_return m_answers.take(id);
        auto answer = co_await qCoro(this, &PageRequests::finished);
        // The object may have been destroyed while the coroutine was suspended, so this test must
        // come before its members are touched again.
        if (!self)
            break;
        if (std::get<0>(answer) == id) {
            // finish() stored the answer as well as signalling it; the stored copy is dropped here
            // so that the map does not grow with each request.
            m_answers.remove(id);
            co_return std::get<1>(answer);
        }
    }
    // Reached when the object is gone. Callers read the invalid value as a refusal: confirm()
    // gives false, the editor and category dialog give no id, and shareText() gives Unavailable.
    co_return QVariant();
}

QCoro::Task<bool> PageRequests::confirm(QString title, QString message) {
    QVariantMap args{{u"title"_s, title}, {u"message"_s, message}};
    const QVariant result = co_await request(u"confirm"_s, std::move(args));
    co_return result.toBool();
}

QCoro::Task<std::optional<QString>> PageRequests::openPromptEditor(std::optional<QString> promptId,
                                                                   std::optional<QString> initialCategoryId) {
    QVariantMap args{{u"promptId"_s, optionalText(promptId)},
                     {u"initialCategoryId"_s, optionalText(initialCategoryId)}};
    const QVariant result = co_await request(u"editor"_s, std::move(args));
    co_return idResult(result);
}

QCoro::Task<> PageRequests::openSendPage(QString promptId, QStringList promptIds) {
    QVariantMap args{{u"promptId"_s, promptId}, {u"promptIds"_s, promptIds}};
    // Awaited only to learn that the page has answered; the answer itself is ignored.
    co_await request(u"send"_s, std::move(args));
}

QCoro::Task<std::optional<QString>> PageRequests::openCategoryDialog(std::optional<QString> categoryId,
                                                                     bool showHint) {
    QVariantMap args{{u"categoryId"_s, optionalText(categoryId)}, {u"showHint"_s, showHint}};
    const QVariant result = co_await request(u"categoryDialog"_s, std::move(args));
    co_return idResult(result);
}

QCoro::Task<bool> PageRequests::openSampleLibrary() {
    QVariantMap args;
    const QVariant result = co_await request(u"sampleLibrary"_s, std::move(args));
    co_return result.toBool();
}

QCoro::Task<ShareResult> PageRequests::shareText(QString text, QRectF anchor) {
    QVariantMap args{{u"text"_s, text}, {u"anchor"_s, anchor}};
    const QVariant result = co_await request(u"share"_s, std::move(args));
    const QString outcome = result.toString();
    if (outcome == u"success"_s)
        co_return ShareResult::Success;
    if (outcome == u"dismissed"_s)
        co_return ShareResult::Dismissed;
    // Any other answer lands here, including an empty or invalid one, so a page that cannot share
    // need not send a special word.
    co_return ShareResult::Unavailable;
}

} // namespace lw

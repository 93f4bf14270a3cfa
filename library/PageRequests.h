// SPDX-License-Identifier: MIT
#pragma once

#include "library/HomeServices.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace lw {

// The main page's navigator as the view sees it: each request is a signal with an id
// that the page answers with finish() once the page or dialog it opened has closed.
// Requests still open when it goes away complete as closed without a result.
class PageRequests : public QObject, public HomeNavigator {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit PageRequests(QObject* parent = nullptr);
    ~PageRequests() override;

    // The view's answer: the page's result (a saved id, a flag, a share outcome name),
    // or undefined when it closed without one.
    Q_INVOKABLE void finish(int requestId, const QVariant& result);

    // The share sheet's stand-in on the desktop: the text goes to the clipboard.
    Q_INVOKABLE static bool copyText(const QString& text);

    QCoro::Task<bool> confirm(QString title, QString message) override;
    QCoro::Task<std::optional<QString>> openPromptEditor(std::optional<QString> promptId,
                                                         std::optional<QString> initialCategoryId) override;
    QCoro::Task<> openSendPage(QString promptId, QStringList promptIds) override;
    QCoro::Task<std::optional<QString>> openCategoryDialog(std::optional<QString> categoryId,
                                                           bool showHint) override;
    QCoro::Task<bool> openSampleLibrary() override;
    QCoro::Task<ShareResult> shareText(QString text, QRectF anchor) override;

  Q_SIGNALS:
    // kind: "confirm", "editor", "send", "categoryDialog", "sampleLibrary", "share".
    void requested(int requestId, const QString& kind, const QVariantMap& arguments);
    void finished(int requestId, const QVariant& result);

  protected:
    // Emits `requested` and completes with the view's answer.
    QCoro::Task<QVariant> request(QString kind, QVariantMap arguments);

  private:
    int m_nextId = 1;
    QHash<int, QVariant> m_answers;
};

} // namespace lw

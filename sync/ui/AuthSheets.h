// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace lw {

// How the sign-in sheet closed: a sign-in completed while it was open, or the user chose
// to continue without an account. A sheet dismissed otherwise gives no result.
enum class AuthSheetResult { SignedIn, Guest };

// "AuthSheetResult.signedIn" / "AuthSheetResult.guest".
[[nodiscard]] QString authSheetResultText(AuthSheetResult result);

// showAuthSheet for the whole application: C++ callers (the settings page, the welcome
// page, the deletion flow) wait here, the view's sheet host shows the sheet for each
// request and answers with finish(). A request made before a host has announced itself
// waits for one a while (kHostWait unless it was built with another wait); without one no sheet can show, and
// the request completes without a result.
class AuthSheets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static constexpr std::chrono::milliseconds kHostWait{5000};

    // The start-up makes the application's one, which the views' composition root puts into
    // the QML engine's ServiceRegistry. Not default-constructible, so that QML takes that
    // one from create() instead of making its own.
    explicit AuthSheets(QObject* parent, std::chrono::milliseconds hostWait = kHostWait)
        : QObject(parent), m_hostWait(hostWait) {}
    // The one of `qmlEngine`'s ServiceRegistry (C++ owns it); without one (said in the log)
    // one of QML's own, which no C++ caller asks.
    static AuthSheets* create(QQmlEngine* qmlEngine, QJSEngine*);

    // toastBottomMargin: the bottom margin of the sheet's messages (none: the default).
    QCoro::Task<std::optional<AuthSheetResult>> show(bool allowGuest = false,
                                                     std::optional<double> toastBottomMargin = std::nullopt);

    // The host's answer: "signedIn", "guest", or anything else for no result.
    Q_INVOKABLE void finish(int requestId, const QString& result);
    // The view's host announces itself while it can show sheets.
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();

  Q_SIGNALS:
    // A negative margin means the default.
    void sheetRequested(int requestId, bool allowGuest, double toastBottomMargin);
    void finished(int requestId, const QString& result);
    void hostAttached();

  private:
    std::chrono::milliseconds m_hostWait;
    int m_hosts = 0;
    int m_nextId = 1;
    QHash<int, QString> m_answers;
};

} // namespace lw

// SPDX-License-Identifier: MIT
#include "sync/ui/AuthSheets.h"

#include "engine/ServiceRegistry.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QQmlEngine>

namespace lw {

using namespace Qt::Literals::StringLiterals;

QString authSheetResultText(AuthSheetResult result) {
    return result == AuthSheetResult::SignedIn ? u"AuthSheetResult.signedIn"_s : u"AuthSheetResult.guest"_s;
}

AuthSheets* AuthSheets::create(QQmlEngine* qmlEngine, QJSEngine*) {
    AuthSheets* sheets = ServiceRegistry::findFor<AuthSheets>(qmlEngine, u"The sign-in sheets' host"_s,
                                                              u"the application's sheets"_s);
    if (!sheets)
        return new AuthSheets(nullptr); // the engine's
    QQmlEngine::setObjectOwnership(sheets, QQmlEngine::CppOwnership);
    return sheets;
}

QCoro::Task<std::optional<AuthSheetResult>> AuthSheets::show(bool allowGuest,
                                                             std::optional<double> toastBottomMargin) {
    QPointer<AuthSheets> self(this);
    // The window's views load their sheet host just after the first frame: a request made
    // right after the start (a click on the account row) waits for it a while.
    if (m_hosts == 0)
        co_await qCoro(this, &AuthSheets::hostAttached, m_hostWait);
    if (!self)
        co_return std::nullopt;
    if (m_hosts == 0) {
        Logger(u"AuthSheet"_s).warning(u"No view can show the sign-in sheet"_s);
        co_return std::nullopt;
    }
    const int id = m_nextId++;
    Q_EMIT sheetRequested(id, allowGuest, toastBottomMargin.value_or(-1));
    QString answer;
    while (self) {
        if (m_answers.contains(id)) {
            answer = m_answers.take(id);
            break;
        }
        co_await qCoro(this, &AuthSheets::finished);
    }
    if (answer == "signedIn"_L1)
        co_return AuthSheetResult::SignedIn;
    if (answer == "guest"_L1)
        co_return AuthSheetResult::Guest;
    co_return std::nullopt;
}

void AuthSheets::attachHost() {
    ++m_hosts;
    Q_EMIT hostAttached();
}

void AuthSheets::detachHost() {
    if (m_hosts > 0)
        --m_hosts;
}

void AuthSheets::finish(int requestId, const QString& result) {
    // Kept for a request answered while it was still being sent.
    m_answers.insert(requestId, result);
    Q_EMIT finished(requestId, result);
}

} // namespace lw

// SPDX-License-Identifier: MIT
#include "sync/ui/AuthSheets.h"

#include "engine/log/Logger.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QQmlEngine>

namespace lw {

using namespace Qt::Literals::StringLiterals;

QString authSheetResultText(AuthSheetResult result) {
    return result == AuthSheetResult::SignedIn ? u"AuthSheetResult.signedIn"_s : u"AuthSheetResult.guest"_s;
}

namespace {

// The root view's, while there is one.
AuthSheets* g_registered = nullptr;

} // namespace

AuthSheets::~AuthSheets() {
    if (g_registered == this)
        g_registered = nullptr;
}

void AuthSheets::setInstance(AuthSheets* instance) {
    g_registered = instance;
}

AuthSheets* AuthSheets::instance() {
    if (g_registered)
        return g_registered;
    // Without a root view (a page's test): one for the rest of the process.
    static AuthSheets* sheets = new AuthSheets(nullptr);
    return sheets;
}

AuthSheets* AuthSheets::create(QQmlEngine*, QJSEngine*) {
    AuthSheets* sheets = instance();
    QQmlEngine::setObjectOwnership(sheets, QQmlEngine::CppOwnership);
    return sheets;
}

QCoro::Task<std::optional<AuthSheetResult>> AuthSheets::show(bool allowGuest,
                                                             std::optional<double> toastBottomMargin) {
    if (m_hosts == 0) {
        Logger(u"AuthSheet"_s).warning(u"No view can show the sign-in sheet"_s);
        co_return std::nullopt;
    }
    QPointer<AuthSheets> self(this);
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

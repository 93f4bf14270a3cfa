// SPDX-License-Identifier: MIT
#include "library/SignOutFlow.h"

#include "i18n/sections/AccountTexts.h"

namespace lw {

QString signOutMessage(const AccountTexts& texts, const QString& accountLabel, qint64 unsent) {
    QString message = texts.signOutAccount(accountLabel);
    if (unsent > 0)
        message += QStringLiteral("\n\n") + texts.signOutUnsent(unsent);
    return message;
}

QCoro::Task<bool> askAndSignOut(QPointer<QObject> owner, SignOutSteps steps) {
    const qint64 unsent = co_await steps.uploadQueued();
    if (!owner)
        co_return false;
    const AccountTexts& texts = steps.texts();
    QString message = signOutMessage(texts, steps.accountLabel(), unsent);
    const bool confirmed = co_await steps.confirm(texts.signOutConfirm(), std::move(message));
    if (!confirmed || !owner)
        co_return false;
    co_await steps.signOutNow();
    co_return true;
}

} // namespace lw

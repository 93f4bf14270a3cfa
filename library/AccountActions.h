// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace lw {

class AccountTexts;

// The sign-out of every page that offers one. The bounded upload attempt runs first, so
// that the question can say how many changes it would leave behind on this device; after
// a yes the session ends without a second attempt.
struct SignOutSteps {
    // The upload attempt; yields how many changes did not reach the account.
    std::function<QCoro::Task<qint64>()> uploadQueued;
    // Asks; true only when the confirm button was pressed.
    std::function<QCoro::Task<bool>(QString title, QString message)> confirm;
    // Ends this device's session at once.
    std::function<QCoro::Task<>()> signOutNow;
    // The texts and the account as the question names it, read once the attempt is over.
    std::function<const AccountTexts&()> texts;
    std::function<QString()> accountLabel;
};

// True when the user confirmed and the session ended; false when they declined or
// `owner` (the page whose steps these are) went away while a step was under way.
QCoro::Task<bool> askAndSignOut(QPointer<QObject> owner, SignOutSteps steps);

// The question's message: the account, then what stays unsent (nothing when all went).
[[nodiscard]] QString signOutMessage(const AccountTexts& texts, const QString& accountLabel, qint64 unsent);

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace lw {

class AccountTexts;
class HomeMessages;

// The account actions that the home page and the settings page both offer, so that each
// works, asks and reports the same from either page: the account's name in questions, a
// sync run now, and the sign-out.

// What a signed-in account is called by.
struct AccountName {
    QString email;
    QString displayName;
    // The address is Apple's hidden relay: it says nothing to the user.
    bool applePrivateRelay = false;
};

// How questions name an account: for a hidden relay address the display name (or
// `relayFallback`, "Apple account"), else the trimmed e-mail address, else the display
// name, else "@email" (also when nobody is signed in).
[[nodiscard]] QString accountLabel(const std::optional<AccountName>& user, const QString& relayFallback);

// Runs `syncNow` (true when the run ended without error) and reports the outcome as a
// toast; a run that throws is logged and reported as failed. Nothing is shown once
// `owner` (the page that asked) is gone. Yields whether the run synced.
QCoro::Task<bool> syncNowAndReport(QPointer<QObject> owner, std::function<QCoro::Task<bool>()> syncNow,
                                   HomeMessages& messages, std::function<const AccountTexts&()> texts);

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

// askAndSignOut, then "Signed out" as a toast while `owner` lives.
QCoro::Task<bool> signOutAndReport(QPointer<QObject> owner, SignOutSteps steps, HomeMessages& messages);

// The question's message: the account, then what stays unsent (nothing when all went).
[[nodiscard]] QString signOutMessage(const AccountTexts& texts, const QString& accountLabel, qint64 unsent);

} // namespace lw

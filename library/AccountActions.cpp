// SPDX-License-Identifier: MIT
#include "library/AccountActions.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "i18n/sections/AccountTexts.h"
#include "library/HomeServices.h"

#include <exception>

namespace lw {

namespace {
const Logger kAccountLog{QStringLiteral("Account")};
} // namespace

// Tries the sources in order and falls back to "@email". With a blank email and a filled display
// name, the display name is returned.
QString accountLabel(const std::optional<AccountName>& user, const QString& relayFallback) {
    const QString placeholder = QStringLiteral("@email");
    if (!user)
        return placeholder;
    // This branch returns in every case, so a relay address never reaches the email check below.
    if (user->applePrivateRelay) {
        if (!user->displayName.trimmed().isEmpty())
            return user->displayName;
        return relayFallback.isEmpty() ? placeholder : relayFallback;
    }
    if (const QString email = user->email.trimmed(); !email.isEmpty())
        return email;
    return user->displayName.trimmed().isEmpty() ? placeholder : user->displayName;
}

QCoro::Task<bool> syncNowAndReport(QPointer<QObject> owner, std::function<QCoro::Task<bool>()> syncNow,
                                   HomeMessages& messages, std::function<const AccountTexts&()> texts) {
    // Stays false when syncNow() throws, so an exception and a plain false result end in the same
    // error toast.
    bool synced = false;
    try {
        synced = co_await syncNow();
    } catch (const std::exception& e) {
        // Logged here, not on the page's logger: the page may have gone meanwhile.
        kAccountLog.warning(QStringLiteral("Sync failed"), errorText(e));
    }
    // The owner may be destroyed during the await, which turns the QPointer null. The toast is
    // then skipped, but the caller still gets the result.
    if (!owner)
        co_return synced;
    if (synced)
        messages.showToast(texts().synced());
    else
        messages.showErrorToast(texts().syncFailed());
    co_return synced;
}

QString signOutMessage(const AccountTexts& texts, const QString& accountLabel, qint64 unsent) {
    QString message = texts.signOutAccount(accountLabel);
    // With nothing unsent the question stands alone; otherwise a blank line and the unsent notice
    // follow it.
    if (unsent > 0)
        message += QStringLiteral("\n\n") + texts.signOutUnsent(unsent);
    return message;
}

// `steps` is taken by value so that its callbacks live in the coroutine frame across every
// suspension.
QCoro::Task<bool> askAndSignOut(QPointer<QObject> owner, SignOutSteps steps) {
    // Uploading comes first, so the question can state what is still unsent.
    const qint64 unsent = co_await steps.uploadQueued();
    if (!owner)
        co_return false;
    const AccountTexts& texts = steps.texts();
    QString message = signOutMessage(texts, steps.accountLabel(), unsent);
    // The texts are read before the coroutine suspends, and the reference is not used after the
    // dialog.
    const bool confirmed = co_await steps.confirm(texts.signOutConfirm(), std::move(message));
    // Even a confirmed sign-out is dropped if the owner went away while the dialog was open.
    if (!confirmed || !owner)
        co_return false;
    co_await steps.signOutNow();
    co_return true;
}

QCoro::Task<bool> signOutAndReport(QPointer<QObject> owner, SignOutSteps steps, HomeMessages& messages) {
    // Copied before `steps` is moved away on the next line, as a moved-from std::function may be
    // empty.
    std::function<const AccountTexts&()> texts = steps.texts;
    const bool signedOut = co_await askAndSignOut(owner, std::move(steps));
    // askAndSignOut() can return true after the owner is gone, so it is checked again before the
    // toast.
    if (signedOut && owner)
        messages.showToast(texts().signedOut());
    co_return signedOut;
}

} // namespace lw

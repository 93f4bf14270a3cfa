// SPDX-License-Identifier: MIT
#include "app/settings/SettingsRequests.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Asks the view what to delete and maps its text answer to a DeleteDataAction, which also has a
// text form for logs.
QString deleteDataActionText(DeleteDataAction action) {
    return action == DeleteDataAction::Account ? u"DeleteDataAction.account"_s
                                               : u"DeleteDataAction.dataOnly"_s;
}

QCoro::Task<std::optional<DeleteDataAction>> SettingsRequests::chooseDeleteData(bool hasUser) {
    QVariantMap args{{u"hasUser"_s, hasUser}};
    const QVariant result = co_await request(u"deleteChoice"_s, std::move(args));
    const QString choice = result.toString();
    if (choice == "dataOnly"_L1)
        co_return DeleteDataAction::DataOnly;
    if (choice == "account"_L1)
        co_return DeleteDataAction::Account;
    // Any other answer, including an invalid QVariant, whose string is empty, counts as no choice.
    co_return std::nullopt;
}

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include "library/PageRequests.h"

#include <optional>

namespace lw {

enum class DeleteDataAction { DataOnly, Account };

// "DeleteDataAction.dataOnly" / "DeleteDataAction.account": the form the logs use.
[[nodiscard]] QString deleteDataActionText(DeleteDataAction action);

// The dialogs the settings page waits for, answered by the view like the main page's
// requests (confirmations and the sample library come from there).
// The base named with its namespace: the QML type registration looks it up by that name.
class SettingsRequests : public lw::PageRequests {
    Q_OBJECT
    QML_ELEMENT

  public:
    using PageRequests::PageRequests;

    // The "Choose what to delete" sheet; none when it was dismissed. Kind "deleteChoice".
    virtual QCoro::Task<std::optional<DeleteDataAction>> chooseDeleteData(bool hasUser);
};

} // namespace lw

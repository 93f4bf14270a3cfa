// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <memory>

namespace lw {

class AccountPowerSyncService;
class StagingAccountSwitch;
class ImportLocalDataController;
class ShellBackend;
class ToastController;

// Asks the import question whenever the account switch raises it, and once at start
// when it is already raised; answers go back to the account switch. Without an
// account switch (no backend in this build) the question never comes up.
class LocalImportPrompt : public QObject {
    Q_OBJECT

  public:
    // `service` tells when the question is raised; both are null in a build without a
    // backend.
    LocalImportPrompt(AccountPowerSyncService* service, StagingAccountSwitch* accountSwitch,
                      ShellBackend& shell, ToastController& toasts, QObject* parent = nullptr);
    ~LocalImportPrompt() override;

    [[nodiscard]] ImportLocalDataController& controller() { return *m_controller; }

  private:
    void prompt();

    StagingAccountSwitch* m_switch;
    std::unique_ptr<ImportLocalDataController> m_controller;
};

} // namespace lw

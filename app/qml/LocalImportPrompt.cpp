// SPDX-License-Identifier: MIT
#include "app/qml/LocalImportPrompt.h"

#include "controls/ShellBackend.h"
#include "controls/ToastController.h"
#include "i18n/locale/TranslationSettings.h"
#include "sync/importchoice/ImportLocalDataController.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/staging/StagingAccountSwitch.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

namespace lw {

namespace {

// Connects the account switch's import question to the controller that asks it. The controller
// gets callbacks for importing, discarding, waiting, error toasts and texts, and is prompted by
// the service's signal or by one check queued at construction. The wait for the first run tests
// the flag again after each signal and ends at once when the flag is already false.
QCoro::Task<> awaitFirstRun(ShellBackend* shell) {
    while (shell->firstRun())
        co_await qCoro(shell, &ShellBackend::firstRunChanged);
}

ImportLocalDataController::Actions actionsFor(StagingAccountSwitch* accountSwitch, ShellBackend& shell,
                                              ToastController& toasts) {
    ImportLocalDataController::Actions actions;
    actions.importData = [accountSwitch]() -> QCoro::Task<bool> {
        // Without a switch there is nothing to import, and that counts as success.
        if (!accountSwitch)
            co_return true;
        const bool imported = co_await accountSwitch->importLocalStaging();
        co_return imported;
    };
    actions.discardData = [accountSwitch]() -> QCoro::Task<> {
        if (accountSwitch)
            co_await accountSwitch->discardLocalStaging();
    };
    // Captures the address, not the reference parameter, so the callback stays usable after this
    // function returns. The shell and the toasts have to outlive the controller.
    actions.awaitFirstRunFlow = [shell = &shell] { return awaitFirstRun(shell); };
    actions.showErrorToast = [toasts = &toasts](const QString& text) { toasts->showNative(text, true); };
    // Looked up on each call, so a language switch shows in the next text.
    actions.texts = []() -> const AppTranslations& {
        return *TranslationSettings::instance().currentTranslations();
    };
    return actions;
}

} // namespace

LocalImportPrompt::LocalImportPrompt(AccountPowerSyncService* service, StagingAccountSwitch* accountSwitch,
                                     ShellBackend& shell, ToastController& toasts, QObject* parent)
    : QObject(parent), m_switch(accountSwitch),
      m_controller(std::make_unique<ImportLocalDataController>(actionsFor(accountSwitch, shell, toasts))) {
    // The controller exists even then, so controller() stays valid.
    if (!service || !m_switch)
        return;
    connect(service, &AccountPowerSyncService::pendingLocalImportChanged, this, [this](bool pending) {
        if (pending)
            prompt();
    });
    // Once the view (and its dialog) exists.
    QTimer::singleShot(0, this, [this] {
        if (m_switch->pendingLocalImport())
            prompt();
    });
}

LocalImportPrompt::~LocalImportPrompt() = default;

void LocalImportPrompt::prompt() {
    m_controller->promptImportLocalData();
}

} // namespace lw

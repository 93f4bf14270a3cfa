// SPDX-License-Identifier: MIT
#pragma once

#include "data/BackendSession.h"
#include "library/HomeServices.h"
#include "library/LibraryContext.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace lw {

class CategoriesProvider;
class Container;
class ExternalOpener;
class PowerSyncService;
class PromptsProvider;
class SettingsAccount;
class SettingsNotifier;
struct AccountUser;
class TrashPurgeScheduler;
class WindowIntegration;

// The library pages' view of the shell: the settings holder, the account and its sync
// (the same account object the settings page uses) and the docked window (absent off the
// desktop).
class AppHomeEnvironment final : public HomeEnvironment {
  public:
    // `opener` (absent without a docked window) shows the runner's file panels.
    AppHomeEnvironment(SettingsNotifier& settings, SettingsAccount& account, WindowIntegration* window,
                       ExternalOpener* opener);

    [[nodiscard]] bool keepOnTop() const override;
    [[nodiscard]] bool hideTopBarOnScroll() const override;
    [[nodiscard]] bool hideBottomBarOnScroll() const override;
    [[nodiscard]] bool newOnTop() const override;
    [[nodiscard]] bool expandDef() const override;
    [[nodiscard]] bool signedIn() const override;
    [[nodiscard]] bool syncEnabled() const override;
    [[nodiscard]] QString accountText() const override;
    [[nodiscard]] bool isDesktop() const override { return true; }
    QCoro::Task<bool> syncNow() override;
    QCoro::Task<> showAuthSheet() override;
    QCoro::Task<qint64> uploadBeforeSignOut() override;
    QCoro::Task<> signOutNow() override;
    QCoro::Task<> togglePinWindow() override;
    QCoro::Task<> hideWindow() override;
    QCoro::Task<bool> withAutoHideSuppressed(std::function<QCoro::Task<bool>()> action) override;
    QCoro::Task<std::optional<QString>> showExportSavePanel(QString confirmText,
                                                            QString suggestedName) override;
    QCoro::Task<std::optional<QString>> showImportOpenPanel(QString confirmText) override;

  private:
    SettingsNotifier& m_settings;
    SettingsAccount& m_account;
    WindowIntegration* m_window;
    ExternalOpener* m_opener;
};

// Start-up of the library: builds the category and prompt holders of the container
// (which opens the library file through the table layer), the context the pages read
// and write through, and the trash purge; gives the context to the container, from which
// the views hand it to the pages.
class LibraryStartup {
  public:
    LibraryStartup(Container& container, SettingsAccount& account, WindowIntegration* window,
                   HomeMessages& messages);
    ~LibraryStartup();

    LibraryStartup(const LibraryStartup&) = delete;
    LibraryStartup& operator=(const LibraryStartup&) = delete;

    [[nodiscard]] LibraryContext& context() { return *m_context; }
    [[nodiscard]] TrashPurgeScheduler& purge() { return *m_purge; }

    // Shows the window once both lists have loaded, or after `limit`; a failure is logged.
    QCoro::Task<> showWindowWhenDataLoaded(WindowIntegration& window,
                                           std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

  private:
    std::unique_ptr<BackendSession> m_backend;
    std::unique_ptr<AppHomeEnvironment> m_environment;
    std::unique_ptr<LibraryContext> m_context;
    std::unique_ptr<TrashPurgeScheduler> m_purge;
};

// Completes when both holders report loaded (true) or when `limit` has passed (false).
QCoro::Task<bool> waitForInitialData(CategoriesProvider& categories, PromptsProvider& prompts,
                                     std::chrono::milliseconds limit);

} // namespace lw

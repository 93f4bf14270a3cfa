// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

namespace lw {

class AccountScreens;
class AuthSheets;
class BackendAccess;
class Container;
class ImportLocalDataController;
class LocalImportPrompt;
struct LibraryContext;
class OpenCommandRunner;
class PromptClipboard;
class PromptEditorServices;
class SendPageServices;
struct SettingsPageContext;
class ShellBackend;
class ShellHost;
class ThemeBackend;
class ToastController;
class ToolkitTranslations;
class TranslationBackend;
class UrlLauncher;

// The composition root of the views: builds, once start-up has finished, every service the
// pages reach (theme, toasts, shell, texts, the sign-in sheets, the editor's and the send
// page's services, the question about a signed-out library) from the start-up container,
// and hands them on, with the backend session the sync service follows: to each other
// through their constructors, and to what QML makes through a QML engine's
// ServiceRegistry (provideTo), together with the contexts of the library and settings
// pages and the account screens that their start-up put into the container.
// Lives as long as the views.
class AppServices {
  public:
    explicit AppServices(Container& container);
    ~AppServices();

    // Puts the services into `scope`'s ServiceRegistry (the window's QML engine), where the
    // QML singletons and the pages' controllers find them; the destructor takes them out.
    void provideTo(QObject& scope);

    [[nodiscard]] ShellBackend& shell() const { return *m_shell; }

    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

  private:
    void withdraw();

    QPointer<QObject> m_scope;
    // The sync service's; none when the container's is not an account sync service.
    BackendAccess* m_backend = nullptr;
    LibraryContext* m_libraryContext;
    SettingsPageContext* m_settingsContext;
    AccountScreens* m_accountScreens;
    std::unique_ptr<ToolkitTranslations> m_toolkitTexts;
    std::unique_ptr<ToastController> m_toasts;
    std::unique_ptr<ThemeBackend> m_theme;
    std::unique_ptr<ShellHost> m_shellHost;
    std::unique_ptr<ShellBackend> m_shell;
    std::unique_ptr<TranslationBackend> m_translations;
    AuthSheets* m_sheets = nullptr;
    std::unique_ptr<AuthSheets> m_ownSheets;
    std::unique_ptr<PromptEditorServices> m_editorServices;
    std::unique_ptr<PromptClipboard> m_clipboard;
    std::unique_ptr<UrlLauncher> m_noBrowser;
    std::unique_ptr<OpenCommandRunner> m_openCommand;
    std::unique_ptr<SendPageServices> m_sendServices;
    std::unique_ptr<LocalImportPrompt> m_importPrompt;
};

} // namespace lw

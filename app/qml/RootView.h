// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QQmlError>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickView;

namespace lw {

class Container;
class LocalImportPrompt;
class ShellBackend;
class ThemeBackend;
class ToastController;
class ToolkitTranslations;
class TranslationBackend;
class AuthSheets;
class PromptEditorServices;
class SendPageServices;
class PromptClipboard;
class UrlLauncher;
class OpenCommandRunner;
struct AppHost;

// The shell's QML services and the root view in the application's window. Built once
// start-up has finished; lives as long as the process.
class RootView {
  public:
    // Builds the theme, toast and shell singletons from the container's settings holder
    // and accent colour, puts Qt's own texts in the interface language (and keeps them
    // there), and loads the root view into the host's window. Throws AppError, naming
    // the causes, when the root view or the home page does not load (loadErrors).
    RootView(AppHost& host, Container& container);
    ~RootView();

    // Starts loading the types of the root view and of the home page into `engine` on its
    // loader thread (in the controls' style, which is chosen here for that reason); the
    // view's own load then finds them loaded or under way. Those loads go with the first
    // root view, or with the engine.
    static void startLoadingTypes(QQmlEngine& engine);

    // The load errors of the view's root object and of the pages it holds as component
    // properties (a missing QML module: 'module "QtQuick.Window" is not installed').
    [[nodiscard]] static QList<QQmlError> loadErrors(const QQuickView& view);

    // What the shell's Control+Q does.
    void setQuitHandler(std::function<void()> quit);

    RootView(const RootView&) = delete;
    RootView& operator=(const RootView&) = delete;

  private:
    void releaseServices();

    std::unique_ptr<ToolkitTranslations> m_toolkitTexts;
    std::unique_ptr<ToastController> m_toasts;
    std::unique_ptr<ThemeBackend> m_theme;
    std::unique_ptr<ShellBackend> m_shell;
    std::unique_ptr<TranslationBackend> m_translations;
    std::unique_ptr<AuthSheets> m_authSheets;
    std::unique_ptr<PromptEditorServices> m_editorServices;
    std::unique_ptr<PromptClipboard> m_clipboard;
    std::unique_ptr<UrlLauncher> m_noBrowser;
    std::unique_ptr<OpenCommandRunner> m_openCommand;
    std::unique_ptr<SendPageServices> m_sendServices;
    std::unique_ptr<LocalImportPrompt> m_importPrompt;
};

} // namespace lw

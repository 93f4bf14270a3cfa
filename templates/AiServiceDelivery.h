// SPDX-License-Identifier: MIT
#pragma once

#include "templates/AiService.h"

#include <QCoro/QCoroTask>

#include <QString>

namespace lw {

class HostPlatform;
class OpenCommandRunner;
class PromptClipboard;
class UrlLauncher;

// Hands a composed prompt to an AI service: on macOS its app through the open command (by name,
// then by address), otherwise or when that fails its web page through the URL launcher; the
// copy-first services also get the prompt on the clipboard.
class AiServiceDelivery {
  public:
    enum class Route { App, WebPage, Nothing };
    // What the page tells the user afterwards.
    enum class Notice { None, PromptCopied, UnableToOpen };

    struct Result {
        Route route = Route::Nothing;
        bool copied = false;
        Notice notice = Notice::None;
    };

    AiServiceDelivery(OpenCommandRunner& openCommand, UrlLauncher& urlLauncher, PromptClipboard& clipboard,
                      const HostPlatform& platform);

    // Exceptions of the clipboard, the launcher or the command propagate to the caller.
    QCoro::Task<Result> deliver(const AiService& service, const QString& text);
    // The open command with the app name first, then with the address alone; false where the
    // platform has no such command (nothing is run).
    QCoro::Task<bool> openWithSystem(const AiService& service, const QString& address);

  private:
    OpenCommandRunner& m_openCommand;
    UrlLauncher& m_urlLauncher;
    PromptClipboard& m_clipboard;
    const HostPlatform& m_platform;
};

} // namespace lw

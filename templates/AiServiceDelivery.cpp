// SPDX-License-Identifier: MIT
#include "templates/AiServiceDelivery.h"

#include "templates/HostPlatform.h"
#include "templates/OpenCommandRunner.h"
#include "templates/PromptClipboard.h"
#include "templates/UrlLauncher.h"

namespace lw {

// Sends a prompt to an AI service and reports the route taken, whether the prompt was copied and
// which notice to show. On macOS the system's open command is tried first, by application name and
// then by address alone; if that fails, or on another platform, the web page is opened through the
// URL launcher. The collaborators are held by reference and must outlive this object and its
// running tasks.
AiServiceDelivery::AiServiceDelivery(OpenCommandRunner& openCommand, UrlLauncher& urlLauncher,
                                     PromptClipboard& clipboard, const HostPlatform& platform)
    : m_openCommand(openCommand), m_urlLauncher(urlLauncher), m_clipboard(clipboard), m_platform(platform) {}

QCoro::Task<bool> AiServiceDelivery::openWithSystem(const AiService& service, const QString& address) {
    if (!m_platform.isMacOS())
        co_return false;
    if (!service.appName.isEmpty()) {
        QStringList byName;
        byName << QStringLiteral("-a") << service.appName << address;
        if (co_await m_openCommand.runOpenCommand(byName))
            co_return true;
    }
    QStringList byAddress;
    byAddress << address;
    co_return co_await m_openCommand.runOpenCommand(byAddress);
}

// The text is read again after a suspension, so the caller must keep it alive until the task ends.
QCoro::Task<AiServiceDelivery::Result> AiServiceDelivery::deliver(const AiService& chosen,
                                                                  const QString& text) {
    // A prompt too long for the service's address goes as for the services that take none.
    const AiService service = chosen.forPrompt(text);
    Result result;
    const QString web = service.webUri(text);
    // Off macOS the app address is never tried: the web page is the way in.
    if (m_platform.isMacOS()) {
        const QString address = service.appUri(text).value_or(web);
        if (co_await openWithSystem(service, address))
            result.route = Route::App;
    }
    if (service.copyFirst) {
        co_await m_clipboard.setText(text);
        result.copied = true;
    }
    // Reached with a route already set when the open command succeeded, so the page isn't opened a
    // second time.
    if (result.route == Route::Nothing) {
        if (!co_await m_urlLauncher.openExternal(web)) {
            // This notice takes precedence over the one for copying; the copied flag still tells
            // that the clipboard was filled.
            result.notice = Notice::UnableToOpen;
            co_return result;
        }
        result.route = Route::WebPage;
    }
    if (service.copyFirst)
        result.notice = Notice::PromptCopied;
    co_return result;
}

} // namespace lw

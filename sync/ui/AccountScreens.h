// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace lw {

class BackendAccess;

// What the sign-in sheet and the e-mail page need of the application around them: the
// backend session they sign in to, its messages, the browser (opened so that the window
// stays up while the browser has the focus), bringing the window forward, and the
// platform. The settings page's start-up builds one; the screens' controllers take it from
// their QML engine's ServiceRegistry.
class AccountScreens {
  public:
    AccountScreens() = default;
    AccountScreens(const AccountScreens&) = delete;
    AccountScreens& operator=(const AccountScreens&) = delete;
    virtual ~AccountScreens() = default;

    // The session the screens sign in to (and whose signed-in user they welcome).
    [[nodiscard]] virtual BackendAccess& backend() const = 0;
    // A negative margin keeps the messages' default bottom margin.
    virtual void showToast(const QString& text, double bottomMargin) = 0;
    virtual void showErrorToast(const QString& text, double bottomMargin) = 0;
    // Opens a web page in the browser inside withAutoHideSuppressed; false when nothing
    // could open it.
    virtual QCoro::Task<bool> openInBrowser(QString address) = 0;
    // Brings the application window to the front one second from now.
    virtual void showWindowSoon() = 0;
    // "linux", "windows", "macos", "ios" or "android".
    [[nodiscard]] virtual QString platform() const = 0;
};

} // namespace lw

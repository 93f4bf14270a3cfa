// SPDX-License-Identifier: MIT
#include "templates/ui/DesktopUrlLauncher.h"

#include <QDesktopServices>
#include <QUrl>

namespace lw {

// Hands an address to the desktop only when it parses strictly and names a scheme, so
// "example.org/a" answers false.
QCoro::Task<bool> DesktopUrlLauncher::openExternal(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        co_return false;
    co_return QDesktopServices::openUrl(url);
}

} // namespace lw

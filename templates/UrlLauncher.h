// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <QString>

namespace lw {

// Opens an address in an external application (the browser for web pages). The application
// implements it over the desktop's URL handling.
class UrlLauncher {
  public:
    UrlLauncher() = default;
    UrlLauncher(const UrlLauncher&) = delete;
    UrlLauncher& operator=(const UrlLauncher&) = delete;
    virtual ~UrlLauncher() = default;

    // True when the address was handed over; false when nothing could open it.
    virtual QCoro::Task<bool> openExternal(const QString& address) = 0;
};

} // namespace lw

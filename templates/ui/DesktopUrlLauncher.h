// SPDX-License-Identifier: MIT
#pragma once

#include "templates/UrlLauncher.h"

namespace lw {

// Opens an address with the desktop's handler for its scheme (the browser for web pages).
class DesktopUrlLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> openExternal(const QString& address) override;
};

} // namespace lw

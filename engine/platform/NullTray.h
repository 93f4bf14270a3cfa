// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"
#include "engine/platform/Tray.h"

namespace lw {

// The do-nothing tray: there is no tray host, so setting the icon fails with a reason.
class NullTray final : public Tray {
    Q_OBJECT

  public:
    NullTray() = default;

    [[nodiscard]] bool isAvailable() const override { return false; }
    void remove() override {}
    void setIcon(const QString&, bool) override {
        throw UnavailableError(QStringLiteral("No system tray is available"));
    }
    void setMenu(const QList<TrayMenuItem>&) override {}
    void setToolTip(const QString&) override {}
    void popUpMenu() override {}
};

} // namespace lw

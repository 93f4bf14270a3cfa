// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"
#include "engine/platform/HotKeys.h"

namespace lw {

// The do-nothing hotkey backend (offscreen, Wayland): every registration is refused.
class NullHotKeys final : public HotKeys {
    Q_OBJECT

  public:
    NullHotKeys() = default;

    [[nodiscard]] bool isAvailable() const override { return false; }
    void registerHotKey(const QString&, const GlobalKeyChord&) override {
        throw UnavailableError(QStringLiteral("Global hotkeys are not supported on this desktop"));
    }
    void unregisterHotKey(const QString&) override {}
    void unregisterAll() override {}
};

} // namespace lw

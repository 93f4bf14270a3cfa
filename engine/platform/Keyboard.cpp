// SPDX-License-Identifier: MIT
#include "engine/platform/Keyboard.h"

namespace lw {

namespace {

class UnknownKeyboard final : public Keyboard {
  public:
    [[nodiscard]] std::optional<quint32> usageOfScanCode(quint32) const override { return std::nullopt; }
    [[nodiscard]] QString keyLabel(quint32) const override { return {}; }
    [[nodiscard]] bool isHeldElsewhere(const GlobalKeyChord&) const override { return false; }
};

Keyboard* g_current = nullptr;

} // namespace

Keyboard& Keyboard::current() {
    static UnknownKeyboard unknown;
    return g_current ? *g_current : unknown;
}

void Keyboard::setCurrent(Keyboard* keyboard) {
    g_current = keyboard;
}

} // namespace lw

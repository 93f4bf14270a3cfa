// SPDX-License-Identifier: MIT
#include "engine/platform/Keyboard.h"

#include "engine/ServiceRegistry.h"

namespace lw {

namespace {

// Stands in when no keyboard service is registered, answering every query with "unknown" or "not
// held", so callers of Keyboard::of need no null check.
class UnknownKeyboard final : public Keyboard {
  public:
    [[nodiscard]] std::optional<quint32> usageOfScanCode(quint32) const override { return std::nullopt; }
    [[nodiscard]] QString keyLabel(quint32) const override { return {}; }
    [[nodiscard]] bool isHeldElsewhere(const GlobalKeyChord&) const override { return false; }
};

} // namespace

Keyboard& Keyboard::of(const QObject* scope) {
    // One instance shared by all scopes; it never emits layoutChanged().
    static UnknownKeyboard unknown;
    Keyboard* keyboard = ServiceRegistry::find<Keyboard>(scope);
    return keyboard ? *keyboard : unknown;
}

} // namespace lw

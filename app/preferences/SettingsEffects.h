// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/locale/AppLocale.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace lw {

// The follow-up steps of the settings setters that belong to other parts of the shell
// (language switching, window placement, the edge trigger, the hotkey). The base class
// does nothing, which is what a platform without those facilities gets.
class SettingsEffects {
  public:
    virtual ~SettingsEffects() = default;

    // Runs before the "locale" write: nullopt follows the device language.
    virtual QCoro::Task<void> switchLanguage(std::optional<AppLocale> locale) { co_return; }
    virtual QCoro::Task<void> applyWindowGeometry(bool animate) { co_return; }
    virtual QCoro::Task<void> applyEdgeTrigger(bool enabled, bool windowOnRight) { co_return; }
    // Registers the hotkey of `hotkeyText` in place of the one in effect; true when it is
    // in effect afterwards (without a hotkey facility nothing can refuse it). A refusal
    // is shown to the user unless `isMounted` is given and answers false.
    virtual QCoro::Task<bool> applyHotkeySetting(QString hotkeyText, std::function<bool()> isMounted) {
        co_return true;
    }
};

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/SettingsEffects.h"

#include <functional>

namespace lw {

class TranslationSettings;

// The settings follow-ups of the running application. The language switch goes to the
// translations; the window, edge-trigger and hotkey steps are hooks that the desktop
// integration installs at start-up (unset hooks do nothing).
class AppSettingsEffects final : public SettingsEffects {
  public:
    explicit AppSettingsEffects(TranslationSettings& translations) : m_translations(translations) {}

    std::function<QCoro::Task<void>(bool animate)> windowGeometryHook;
    std::function<QCoro::Task<void>(bool enabled, bool windowOnRight)> edgeTriggerHook;
    std::function<QCoro::Task<bool>(QString hotkeyText, std::function<bool()> isMounted)> hotkeyHook;

    QCoro::Task<void> switchLanguage(std::optional<AppLocale> locale) override;
    QCoro::Task<void> applyWindowGeometry(bool animate) override;
    QCoro::Task<void> applyEdgeTrigger(bool enabled, bool windowOnRight) override;
    QCoro::Task<bool> applyHotkeySetting(QString hotkeyText, std::function<bool()> isMounted) override;

  private:
    TranslationSettings& m_translations;
};

} // namespace lw

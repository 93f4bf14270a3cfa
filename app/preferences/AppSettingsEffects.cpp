// SPDX-License-Identifier: MIT
#include "app/preferences/AppSettingsEffects.h"

#include "i18n/locale/TranslationSettings.h"

namespace lw {

QCoro::Task<void> AppSettingsEffects::switchLanguage(std::optional<AppLocale> locale) {
    if (locale)
        co_await m_translations.setAppLocale(*locale);
    else
        co_await m_translations.useDeviceLocale();
}

QCoro::Task<void> AppSettingsEffects::applyWindowGeometry(bool animate) {
    if (windowGeometryHook)
        co_await windowGeometryHook(animate);
}

QCoro::Task<void> AppSettingsEffects::applyEdgeTrigger(bool enabled, bool windowOnRight) {
    if (edgeTriggerHook)
        co_await edgeTriggerHook(enabled, windowOnRight);
}

QCoro::Task<bool> AppSettingsEffects::applyHotkeySetting(QString hotkeyText,
                                                         std::function<bool()> isMounted) {
    if (!hotkeyHook)
        co_return true;
    const bool registered = co_await hotkeyHook(std::move(hotkeyText), std::move(isMounted));
    co_return registered;
}

} // namespace lw

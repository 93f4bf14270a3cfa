// SPDX-License-Identifier: MIT
#include "app/startup/TranslationLanguageControl.h"

#include "i18n/locale/TranslationSettings.h"

namespace lw {

// Forwards each language step to the translations held by reference, so that object must outlive
// this one and its pending tasks; what it throws reaches the awaiting caller.
QCoro::Task<void> TranslationLanguageControl::setLocaleFromTag(QString tag) {
    co_await m_translations.setLocaleFromTag(tag);
}

QCoro::Task<void> TranslationLanguageControl::useDeviceLocale() {
    co_await m_translations.useDeviceLocale();
}

bool TranslationLanguageControl::isLeftToRightLocale() const {
    return m_translations.isLeftToRightLocale();
}

} // namespace lw

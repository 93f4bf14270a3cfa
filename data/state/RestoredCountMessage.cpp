// SPDX-License-Identifier: MIT
#include "data/state/RestoredCountMessage.h"

#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/ToastTexts.h"

namespace lw {

// Turns a restore count into toast text from the translations passed in; nothing is cached between
// calls.
QString restoredCountMessage(qint64 count, const AppTranslations& translations) {
    return count == 1 ? translations.toast().restored() : translations.toast().restoredCount(count);
}

} // namespace lw

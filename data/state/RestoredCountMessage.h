// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

class AppTranslations;

// The toast after a restore: the one-item text for exactly one item, the counted text
// ("(3) Restored" in English) for every other count, zero included.
[[nodiscard]] QString restoredCountMessage(qint64 count, const AppTranslations& translations);

} // namespace lw

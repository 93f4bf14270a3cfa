// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptEntry.h"
#include "engine/time/DateTime.h"

#include <QString>

namespace lw {

class AppTranslations;

// Items stay in the trash for 30 days.
inline constexpr qint64 kTrashRetentionMicroseconds = 30LL * 86'400'000'000LL;
inline constexpr qint64 kDayMicroseconds = 86'400'000'000LL;

[[nodiscard]] DateTime trashCutoff(const DateTime& now);
// Deleted strictly before the cutoff: a prompt deleted exactly 30 days ago stays.
[[nodiscard]] bool isExpiredTrash(const PromptEntry& prompt, const DateTime& cutoff);
// Whole days since the deletion, truncated toward zero; 0 when live.
[[nodiscard]] qint64 daysInTrash(const PromptEntry& prompt, const DateTime& now);
// 30 minus daysInTrash, within 0 … 30.
[[nodiscard]] qint64 daysLeftInTrash(const PromptEntry& prompt, const DateTime& now);

// The one-item text for exactly one item, the counted text for every other count.
[[nodiscard]] QString movedToTrashMessage(qint64 count, const AppTranslations& texts);
[[nodiscard]] QString deletedPermanentlyMessage(qint64 count, const AppTranslations& texts);
// "Item will be moved to Trash." for one, "Items will be moved to Trash." otherwise.
[[nodiscard]] QString trashConfirmMessage(qint64 count, const AppTranslations& texts);
// 'Delete "Work" and 2 prompts inside?' (zero: 'Delete "Work"?').
[[nodiscard]] QString deleteCategoryTitle(const QString& name, qint64 livePrompts,
                                          const AppTranslations& texts);
// "Delete 2 categories and 0 prompts?"
[[nodiscard]] QString deleteCategoriesTitle(qint64 categories, qint64 livePrompts,
                                            const AppTranslations& texts);

} // namespace lw

// SPDX-License-Identifier: MIT
#include "library/rules/TrashRules.h"

#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/ConfirmTexts.h"
#include "i18n/sections/ToastTexts.h"
#include "library/rules/CardText.h"

#include <algorithm>

namespace lw {

// Derives a trashed prompt's age and expiry from its deletion time, and picks the wording for
// trash and delete messages. Expiry compares instants with a cutoff the caller passes in, while
// the day counts truncate elapsed microseconds to whole days.
DateTime trashCutoff(const DateTime& now) {
    return DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - kTrashRetentionMicroseconds,
                                                now.zone());
}

bool isExpiredTrash(const PromptEntry& prompt, const DateTime& cutoff) {
    // A live prompt never expires; testing for a deletion time first also guards the dereference.
    return prompt.whenDeleted && prompt.whenDeleted->instant() < cutoff.instant();
}

qint64 daysInTrash(const PromptEntry& prompt, const DateTime& now) {
    if (!prompt.whenDeleted)
        return 0;
    // Integer division truncates toward zero, also for a deletion time in the future.
    return (now.microsecondsSinceEpoch() - prompt.whenDeleted->microsecondsSinceEpoch()) / kDayMicroseconds;
}

qint64 daysLeftInTrash(const PromptEntry& prompt, const DateTime& now) {
    // Deleted 29 days and 23 hours ago counts as 29 days, leaving 1. A deletion two days ahead
    // gives -2, and the resulting 32 is capped at 30.
    return std::clamp<qint64>(30 - daysInTrash(prompt, now), 0, 30);
}

QString movedToTrashMessage(qint64 count, const AppTranslations& texts) {
    return count == 1 ? texts.text(QStringLiteral("trashMovedToTrash"))
                      : texts.toast().movedToTrashCount(count);
}

QString deletedPermanentlyMessage(qint64 count, const AppTranslations& texts) {
    return count == 1 ? texts.text(QStringLiteral("trashDeletedPermanently"))
                      : texts.toast().deletedPermanentlyCount(count);
}

QString trashConfirmMessage(qint64 count, const AppTranslations& texts) {
    // The count only chooses between two fixed texts and is not passed on.
    return texts.text(count == 1 ? QStringLiteral("trashItemWillMove")
                                 : QStringLiteral("trashItemsWillMove"));
}

QString deleteCategoryTitle(const QString& name, qint64 livePrompts, const AppTranslations& texts) {
    // The name is cut to the sentence limit before it goes into the question.
    return texts.confirm().deleteCategoryQuestion(cutForCard(name, kNameInSentenceLimit), livePrompts);
}

QString deleteCategoriesTitle(qint64 categories, qint64 livePrompts, const AppTranslations& texts) {
    // Each count becomes its own phrase first, and the question is then built from the two.
    return texts.confirm().deleteCountsQuestion(texts.toast().categoryCount(categories),
                                                texts.toast().promptCount(livePrompts));
}

} // namespace lw

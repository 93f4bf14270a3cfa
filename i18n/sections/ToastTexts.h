// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// Result toasts; the counted texts feed the "prompts" and "categories" arguments.
class ToastTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    // `label` is the ready display text of the account and fills the "account" argument.
    [[nodiscard]] QString signedInAs(const QString& label) const {
        return format(QStringLiteral("accountSignedInAs"), {{QStringLiteral("account"), label}});
    }
    // Takes the same argument as signedInAs() but a different message.
    [[nodiscard]] QString signedInCloseWebAuth(const QString& label) const {
        return format(QStringLiteral("accountSignedInAsCloseWebPage"), {{QStringLiteral("account"), label}});
    }
    [[nodiscard]] QString promptCopiedFor(const QString& service) const {
        return format(QStringLiteral("sendPromptCopiedFor"), {{QStringLiteral("service"), service}});
    }
    // The result is a finished text, meant to be passed on as the `prompts` argument of the counts
    // methods below.
    [[nodiscard]] QString promptCount(qint64 count) const {
        return plural(QStringLiteral("commonPromptCount"), count);
    }
    [[nodiscard]] QString categoryCount(qint64 count) const {
        return plural(QStringLiteral("commonCategoryCount"), count);
    }
    // Two nouns in one sentence each need their own plural form, so the caller passes finished
    // texts, for example promptCount(3) and categoryCount(1), and not the numbers.
    [[nodiscard]] QString importedCounts(const QString& prompts, const QString& categories) const {
        return counts(QStringLiteral("libraryImportedCounts"), prompts, categories);
    }
    [[nodiscard]] QString exportedCounts(const QString& prompts, const QString& categories) const {
        return counts(QStringLiteral("libraryExportedCounts"), prompts, categories);
    }
    // A file refused for its size: the limit in whole megabytes (MiB).
    [[nodiscard]] QString importTooLarge(qint64 limitBytes) const {
        // Shifting right by 20 divides by 1,048,576 and drops the remainder: 10,485,760 bytes
        // gives 10, and a limit below one MiB would give 0.
        return format(QStringLiteral("libraryImportTooLarge"),
                      {{QStringLiteral("size"), countText(limitBytes >> 20)}});
    }
    [[nodiscard]] QString addedCounts(const QString& prompts, const QString& categories) const {
        return counts(QStringLiteral("sampleAddedCounts"), prompts, categories);
    }
    // Goes through format(), not plural(): the number is put into the message as its "count"
    // argument.
    [[nodiscard]] QString deletedPermanentlyCount(qint64 count) const {
        return counted(QStringLiteral("trashDeletedPermanentlyCount"), count);
    }
    // The wording without a number; restoredCount() is the one that states how many.
    [[nodiscard]] QString restored() const { return text(QStringLiteral("trashRestored")); }
    [[nodiscard]] QString restoredCount(qint64 count) const {
        return counted(QStringLiteral("trashRestoredCount"), count);
    }
    [[nodiscard]] QString movedToTrashCount(qint64 count) const {
        return counted(QStringLiteral("trashMovedToTrashCount"), count);
    }

  private:
    // Shared by the imported, exported and added messages, which therefore all use the argument
    // names "prompts" and "categories". Both parameters are strings, so swapping them compiles
    // without a warning.
    [[nodiscard]] QString counts(const QString& key, const QString& prompts,
                                 const QString& categories) const {
        return format(key,
                      {{QStringLiteral("prompts"), prompts}, {QStringLiteral("categories"), categories}});
    }
    // Turns the number into text first, since the message arguments are passed as strings.
    [[nodiscard]] QString counted(const QString& key, qint64 count) const {
        return format(key, {{QStringLiteral("count"), countText(count)}});
    }
};

} // namespace lw

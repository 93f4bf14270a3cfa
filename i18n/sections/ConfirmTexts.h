// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

namespace lw {

// Titles and messages of the confirmation dialogs.
class ConfirmTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    [[nodiscard]] QString deleteAccountFor(const QString& label) const {
        return format(QStringLiteral("accountDeleteAccountFor"), {{QStringLiteral("account"), label}});
    }
    [[nodiscard]] QString deleteDataFor(const QString& label) const {
        return format(QStringLiteral("accountDeleteDataFor"), {{QStringLiteral("account"), label}});
    }
    [[nodiscard]] QString signOutAccount(const QString& label) const {
        return format(QStringLiteral("accountSignOutAccount"), {{QStringLiteral("account"), label}});
    }
    // `categories` and `prompts` are the counted texts of ToastTexts.
    [[nodiscard]] QString deleteCountsQuestion(const QString& categories, const QString& prompts) const {
        return format(QStringLiteral("libraryDeleteCategoriesConfirm"),
                      {{QStringLiteral("categories"), categories}, {QStringLiteral("prompts"), prompts}});
    }
    // Names only the category when it holds no live prompt.
    [[nodiscard]] QString deleteCategoryQuestion(const QString& name, qint64 count) const {
        return plural(QStringLiteral("libraryDeleteCategoryConfirm"), count,
                      {{QStringLiteral("name"), name}});
    }
    [[nodiscard]] QString itemCount(qint64 count) const {
        return plural(QStringLiteral("trashItemCount"), count);
    }
};

} // namespace lw

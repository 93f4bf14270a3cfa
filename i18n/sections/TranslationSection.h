// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/plural/MessageFormat.h"

#include <QString>

namespace lw {

class AppTranslations;

// A group of texts of one root. Sections are thin views over the root's key map:
// typed sections add named accessors, every section answers any key by name.
class TranslationSection {
  public:
    explicit TranslationSection(const AppTranslations& root) : m_root(&root) {}
    virtual ~TranslationSection() = default;
    TranslationSection(const TranslationSection&) = delete;
    TranslationSection& operator=(const TranslationSection&) = delete;

    [[nodiscard]] const AppTranslations& root() const { return *m_root; }

    [[nodiscard]] QString text(const QString& key) const;
    [[nodiscard]] QString format(const QString& key, const MessageArguments& arguments) const;
    [[nodiscard]] QString plural(const QString& key, qint64 count,
                                 const MessageArguments& arguments = {}) const;

  private:
    const AppTranslations* m_root;
};

} // namespace lw

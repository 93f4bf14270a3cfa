// SPDX-License-Identifier: MIT
#include "i18n/sections/TranslationSection.h"

#include "i18n/catalogue/AppTranslations.h"

namespace lw {

// Nothing is cached in the section, so each call asks the root again. The root is not owned and
// must outlive its sections.
QString TranslationSection::text(const QString& key) const {
    return m_root->text(key);
}

QString TranslationSection::format(const QString& key, const MessageArguments& arguments) const {
    return m_root->format(key, arguments);
}

// The count travels apart from the named arguments, which may be left empty.
QString TranslationSection::plural(const QString& key, qint64 count,
                                   const MessageArguments& arguments) const {
    return m_root->plural(key, count, arguments);
}

} // namespace lw

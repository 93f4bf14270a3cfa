// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/catalogue/TranslationCatalog.h"
#include "i18n/locale/AppLocale.h"
#include "i18n/plural/PluralRules.h"

#include <QHash>
#include <QString>

#include <optional>

namespace lw {

// Replacement texts by key, consulted before a root's own texts.
using TranslationOverrides = QHash<QString, TranslationNode>;

// What a root was built with; fixed for the root's life.
struct TranslationMeta {
    AppLocale locale = AppLocale::en;
    TranslationOverrides overrides;
    // The root's own plural rule; none means the built-in rule of its language.
    std::optional<PluralResolver> cardinalResolver;
};

} // namespace lw

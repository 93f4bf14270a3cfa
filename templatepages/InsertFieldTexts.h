// SPDX-License-Identifier: MIT
#pragma once

#include "templates/InsertFieldEntry.h"

namespace lw {

class AppTranslations;

// The words of the insert-field menu in the language of `translations`.
[[nodiscard]] InsertFieldEntry::Texts insertFieldTexts(const AppTranslations& translations);

} // namespace lw

// SPDX-License-Identifier: MIT
#include "i18n/sections/SampleLibraryTexts.h"

namespace lw {

const SampleCategoryTexts& SampleLibraryTexts::category(const QString& categoryKey) const {
    // Indexing inserts a null pointer for a key not seen before; any string is accepted and gets
    // its own category object.
    auto& slot = m_categories[categoryKey];
    if (!slot) {
        slot = std::make_shared<SampleCategoryTexts>(root(), categoryKey);
    }
    return *slot;
}

} // namespace lw

// SPDX-License-Identifier: MIT
#include "i18n/sections/SampleCategoryTexts.h"

#include "i18n/sections/SampleCatalogueKeys.h"

namespace lw {

// The category is kept in its raw form because key() returns it and sample() passes it on to build
// further keys.
SampleCategoryTexts::SampleCategoryTexts(const AppTranslations& root, QString category)
    : TranslationSection(root), m_category(std::move(category)) {}

QString SampleCategoryTexts::name() const {
    return text(sampleCategoryNameKey(m_category));
}

const SampleTexts& SampleCategoryTexts::sample(const QString& sampleKey) const {
    // operator[] adds a null slot for a new key, which the next lines fill. The returned object
    // lives on the heap, so references to it survive a rehash.
    auto& slot = m_samples[sampleKey];
    if (!slot) {
        slot = std::make_shared<SampleTexts>(root(), m_category, sampleKey);
    }
    return *slot;
}

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/SampleTexts.h"
#include "i18n/sections/TranslationSection.h"

#include <QHash>

#include <memory>

namespace lw {

// One sample category: its display name and its samples, each created on first read.
class SampleCategoryTexts : public TranslationSection {
  public:
    SampleCategoryTexts(const AppTranslations& root, QString category);

    [[nodiscard]] const QString& key() const { return m_category; }
    [[nodiscard]] QString name() const;
    // The sample of that catalogue key ("quick_proofread"); the same object on every read.
    [[nodiscard]] const SampleTexts& sample(const QString& sampleKey) const;

  private:
    QString m_category;
    mutable QHash<QString, std::shared_ptr<SampleTexts>> m_samples;
};

} // namespace lw

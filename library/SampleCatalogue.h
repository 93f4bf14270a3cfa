// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SampleCatalog.h"
#include "data/state/SampleCategory.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace lw {

class AppTranslations;

// The curated sample library: 12 categories of 6 prompts in a fixed order. Ids, icons,
// colours and the order are constants; names, titles and templates are texts of the
// given translations root.
[[nodiscard]] QList<SampleCategory> buildSampleCatalogue(const AppTranslations& texts);

// True when the id begins with "sample:" (letter case counts).
[[nodiscard]] bool isSampleId(const QString& id);
[[nodiscard]] QHash<QString, SampleCategory> sampleCategoryIndex(const AppTranslations& texts);
[[nodiscard]] QHash<QString, SamplePrompt> samplePromptIndex(const AppTranslations& texts);
// None at once unless isSampleId holds.
[[nodiscard]] std::optional<SampleCategory> sampleCategoryById(const AppTranslations& texts,
                                                               const QString& id);
[[nodiscard]] std::optional<SamplePrompt> samplePromptById(const AppTranslations& texts, const QString& id);

// The catalogue the holders link rows through, in the language current at each call.
// The indexes are kept for the current translations root (a root never changes once
// built), so a look-up after a language switch reads the new language without a reset.
class TranslatedSampleCatalog final : public SampleCatalog {
  public:
    using Texts = std::function<std::shared_ptr<const AppTranslations>()>;
    explicit TranslatedSampleCatalog(Texts texts);
    ~TranslatedSampleCatalog() override;

    [[nodiscard]] std::optional<SampleCategory> sampleCategoryById(const QString& id) const override;
    [[nodiscard]] std::optional<SamplePrompt> samplePromptById(const QString& id) const override;

  private:
    struct Indexes;
    const Indexes& indexes() const;

    Texts m_texts;
    mutable std::weak_ptr<const AppTranslations> m_root;
    mutable std::unique_ptr<Indexes> m_indexes;
};

} // namespace lw

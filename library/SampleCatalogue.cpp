// SPDX-License-Identifier: MIT
#include "library/SampleCatalogue.h"

#include "data/state/SampleLink.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/SampleCatalogueKeys.h"
#include "i18n/sections/SampleLibraryTexts.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Builds the sample library from the catalogue keys, a table of looks and the translated texts,
// and finds samples by id. The keys and the looks are joined by position alone. Ids are made from
// keys and not from texts, so an id finds the same sample in each language. The free look-ups
// build a new index on each call, while TranslatedSampleCatalog keeps its indexes until its source
// of texts returns another root.
struct CategoryLook {
    qint64 icon;
    qint64 color;
};

// In catalogue order; icons are Material Design Icons code points.
constexpr std::array<CategoryLook, 12> kLooks{{
    {0xF03EA, 0x2196F3}, // writing
    {0xF059F, 0x00BCD4}, // translation
    {0xF0497, 0x9C27B0}, // social
    {0xF0474, 0xFF5722}, // learning
    {0xF01EE, 0xFF9800}, // email
    {0xF0335, 0xFFEB3B}, // ideas
    {0xF0169, 0x4CAF50}, // coding
    {0xF024A, 0xE91E63}, // image_gen
    {0xF0381, 0xF44336}, // video_gen
    {0xF0538, 0x8BC34A}, // fitness
    {0xF0128, 0x607D8B}, // productivity
    {0xF00D6, 0x795548}, // research
}};

} // namespace

QList<SampleCategory> buildSampleCatalogue(const AppTranslations& texts) {
    const auto keys = sampleCatalogueKeys();
    const SampleLibraryTexts& library = texts.sampleLibrary();
    QList<SampleCategory> catalogue;
    catalogue.reserve(qsizetype(keys.size()));
    // Stops at the end of the shorter list, so a key without a look is left out. A key inserted in
    // the middle needs its look at the same place, or the later categories take their neighbours'
    // icons and colours.
    for (std::size_t i = 0; i < keys.size() && i < kLooks.size(); ++i) {
        const SampleCategoryKeys& category = keys[i];
        const SampleCategoryTexts& categoryTexts = library.category(category.key);
        SampleCategory c;
        c.id = samplelink::samplePrefix + category.key;
        c.name = categoryTexts.name();
        c.icon = kLooks[i].icon;
        c.color = kLooks[i].color;
        for (const QString& sample : category.samples) {
            const SampleTexts& sampleTexts = categoryTexts.sample(sample);
            // A prompt's id extends its category's: with the key "writing" and a sample key "blog"
            // it would be "sample:writing.blog".
            c.prompts.append(SamplePrompt{c.id + u'.' + sample, sampleTexts.title(), sampleTexts.prompt()});
        }
        catalogue.append(std::move(c));
    }
    return catalogue;
}

bool isSampleId(const QString& id) {
    return id.startsWith(samplelink::samplePrefix);
}

QHash<QString, SampleCategory> sampleCategoryIndex(const AppTranslations& texts) {
    QHash<QString, SampleCategory> index;
    for (SampleCategory& c : buildSampleCatalogue(texts))
        index.insert(c.id, std::move(c));
    return index;
}

QHash<QString, SamplePrompt> samplePromptIndex(const AppTranslations& texts) {
    QHash<QString, SamplePrompt> index;
    for (const SampleCategory& c : buildSampleCatalogue(texts)) {
        for (const SamplePrompt& p : c.prompts)
            index.insert(p.id, p);
    }
    return index;
}

std::optional<SampleCategory> sampleCategoryById(const AppTranslations& texts, const QString& id) {
    if (!isSampleId(id))
        return std::nullopt;
    // The index needs a name of its own, because the iterator points into it; the value is copied
    // out before the index goes.
    const auto index = sampleCategoryIndex(texts);
    const auto it = index.constFind(id);
    return it == index.constEnd() ? std::nullopt : std::optional<SampleCategory>(*it);
}

std::optional<SamplePrompt> samplePromptById(const AppTranslations& texts, const QString& id) {
    if (!isSampleId(id))
        return std::nullopt;
    const auto index = samplePromptIndex(texts);
    const auto it = index.constFind(id);
    return it == index.constEnd() ? std::nullopt : std::optional<SamplePrompt>(*it);
}

// The two indexes are built from one root and replaced together, so a category and its prompts are
// in the same language.
struct TranslatedSampleCatalog::Indexes {
    QHash<QString, SampleCategory> categories;
    QHash<QString, SamplePrompt> prompts;
};

TranslatedSampleCatalog::TranslatedSampleCatalog(Texts texts) : m_texts(std::move(texts)) {}

// Defined here, where Indexes is complete, because the unique_ptr in the class can't delete an
// incomplete type.
TranslatedSampleCatalog::~TranslatedSampleCatalog() = default;

// Returns the indexes for the current root, building them on the first call and after a change of
// root. The reference holds until a later call rebuilds them, so the look-ups copy their result
// out of it.
const TranslatedSampleCatalog::Indexes& TranslatedSampleCatalog::indexes() const {
    const std::shared_ptr<const AppTranslations> root = m_texts();
    if (!root) {
        // Without a root the look-ups find nothing, and the kept indexes stay as they are for when
        // their root is returned again.
        static const Indexes none;
        return none;
    }
    // A weak pointer doesn't keep an old root alive. Once that root is gone lock() gives null,
    // which can't equal the root in hand, so a new root at the same address isn't taken for the
    // old one.
    if (!m_indexes || m_root.lock() != root) {
        auto fresh = std::make_unique<Indexes>();
        fresh->categories = sampleCategoryIndex(*root);
        fresh->prompts = samplePromptIndex(*root);
        // Assigned only once both indexes are built, so an exception on the way leaves the earlier
        // pair in place.
        m_indexes = std::move(fresh);
        m_root = root;
    }
    return *m_indexes;
}

std::optional<SampleCategory> TranslatedSampleCatalog::sampleCategoryById(const QString& id) const {
    if (!isSampleId(id))
        return std::nullopt;
    const auto& index = indexes().categories;
    const auto it = index.constFind(id);
    return it == index.constEnd() ? std::nullopt : std::optional<SampleCategory>(*it);
}

std::optional<SamplePrompt> TranslatedSampleCatalog::samplePromptById(const QString& id) const {
    if (!isSampleId(id))
        return std::nullopt;
    const auto& index = indexes().prompts;
    const auto it = index.constFind(id);
    return it == index.constEnd() ? std::nullopt : std::optional<SamplePrompt>(*it);
}

} // namespace lw

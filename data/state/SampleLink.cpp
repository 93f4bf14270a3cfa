// SPDX-License-Identifier: MIT
#include "data/state/SampleLink.h"

#include "data/state/SampleCatalog.h"
#include "engine/text/IdGenerator.h"

namespace lw::samplelink {

// Blanks the values of catalogue-linked rows on the way into storage and fills them in again on
// the way out. The text and number functions blank a value when the catalogue knows the origin id;
// the record functions look up the same id and lay the catalogue's values over the row's. The
// origin functions decide whether an edit keeps the link, so their result is the id to blank
// against: with the old linked id, an edited text would be stored empty.
QString sampleCategoryText(const SampleCatalog& catalog, const QString& originId, const QString& text) {
    return catalog.isSampleCategoryId(originId) ? QString() : text;
}

qint64 sampleCategoryNumber(const SampleCatalog& catalog, const QString& originId, qint64 number) {
    return catalog.isSampleCategoryId(originId) ? 0 : number;
}

QString samplePromptText(const SampleCatalog& catalog, const QString& originId, const QString& text) {
    return catalog.isSamplePromptId(originId) ? QString() : text;
}

QString categoryOriginToStore(const PromptCategory* existing, const PromptCategory& edited) {
    // Only the prefix is tested, so a row whose item the catalogue does not know is detached by an
    // edit too. A null `existing` falls through to the edited record's own origin.
    if (existing && existing->originId.startsWith(samplePrefix) && categoryLinkChanged(*existing, edited))
        return detachedSampleOrigin(existing->originId, existing->id);
    return edited.originId;
}

QString promptOriginToStore(const PromptEntry* existing, const PromptEntry& edited) {
    if (existing && existing->originId.startsWith(samplePrefix) && promptLinkChanged(*existing, edited))
        return detachedSampleOrigin(existing->originId, existing->id);
    return edited.originId;
}

PromptCategory categoryRecord(const SampleCatalog& catalog, const QString& id, const QString& originId,
                              const QString& name, qint64 color, qint64 icon,
                              const std::optional<DateTime>& deletedAt) {
    PromptCategory record{id, originId, name, color, icon, deletedAt};
    // The prefix test spares ordinary rows the look-up. A prefixed id the catalogue does not know
    // keeps the row's own values.
    if (originId.startsWith(samplePrefix)) {
        if (const auto sample = catalog.sampleCategoryById(originId)) {
            record.name = sample->name;
            record.color = sample->color;
            record.icon = sample->icon;
        }
    }
    return record;
}

PromptEntry promptRecord(const SampleCatalog& catalog, const QString& id, const QString& originId,
                         const QString& title, const QString& prompt, const QString& categoryId,
                         const DateTime& createdAt, const std::optional<DateTime>& deletedAt) {
    PromptEntry record{id, originId, title, prompt, categoryId, createdAt, deletedAt};
    if (originId.startsWith(samplePrefix)) {
        // Only the two texts are replaced; category, creation time and trashed state stay the
        // row's own.
        if (const auto sample = catalog.samplePromptById(originId)) {
            record.title = sample->title;
            record.prompt = sample->prompt;
        }
    }
    return record;
}

} // namespace lw::samplelink

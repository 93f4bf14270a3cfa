// SPDX-License-Identifier: MIT
#pragma once

#include "data/Tables.h"
#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"

#include <QString>

namespace lw {

class SampleCatalog;

// How rows that stand for catalogue items are stored and shown: a linked row stores no
// texts of its own (empty texts, colour and icon 0) and shows the catalogue's texts in
// the language current when the record is made.
namespace samplelink {

inline const QString samplePrefix = QStringLiteral("sample:");

// The value to store: empty / 0 when originId names a catalogue item, else the value.
[[nodiscard]] QString sampleCategoryText(const SampleCatalog& catalog, const QString& originId,
                                         const QString& text);
[[nodiscard]] qint64 sampleCategoryNumber(const SampleCatalog& catalog, const QString& originId,
                                          qint64 number);
[[nodiscard]] QString samplePromptText(const SampleCatalog& catalog, const QString& originId,
                                       const QString& text);

// The origin id an upsert writes: detachedSampleOrigin() when the stored record is sample-linked
// by prefix and the edit changes what the user sees, else the edited record's own.
[[nodiscard]] QString categoryOriginToStore(const PromptCategory* existing, const PromptCategory& edited);
[[nodiscard]] QString promptOriginToStore(const PromptEntry* existing, const PromptEntry& edited);

[[nodiscard]] PromptCategory categoryRecord(const SampleCatalog& catalog, const QString& id,
                                            const QString& originId, const QString& name, qint64 color,
                                            qint64 icon, const std::optional<DateTime>& deletedAt);
[[nodiscard]] PromptEntry promptRecord(const SampleCatalog& catalog, const QString& id,
                                       const QString& originId, const QString& title, const QString& prompt,
                                       const QString& categoryId, const DateTime& createdAt,
                                       const std::optional<DateTime>& deletedAt);

} // namespace samplelink

// A record from a row of either table of a pair.
template <typename Row>
requires(Row::TableTraits::isCategory) [[nodiscard]] PromptCategory
    categoryRowToRecord(const SampleCatalog& catalog, const Row& row) {
    return samplelink::categoryRecord(catalog, row.id, row.originId, row.name, row.color, row.icon,
                                      row.deletedAt);
}

template <typename Row>
requires(!Row::TableTraits::isCategory) [[nodiscard]] PromptEntry
    promptRowToRecord(const SampleCatalog& catalog, const Row& row) {
    return samplelink::promptRecord(catalog, row.id, row.originId, row.title, row.prompt, row.categoryId,
                                    row.createdAt, row.deletedAt);
}

} // namespace lw

// SPDX-License-Identifier: MIT
#pragma once

#include "engine/time/DateTime.h"

#include <QHashFunctions>
#include <QString>
#include <QVariantMap>

#include <optional>

class QJsonObject;

namespace lw {

// A category as pages see it. Immutable by convention: a change is a new record.
struct PromptCategory {
    QString id;
    // A catalogue id ("sample:…") links the category to the sample catalogue.
    QString originId;
    QString name;
    // 24-bit RGB in the low bits, no alpha.
    qint64 color = 0;
    // Icon code point in the Material Design Icons font.
    qint64 icon = 0;
    // None while live.
    std::optional<DateTime> whenDeleted;

    // Times compare by instant.
    friend bool operator==(const PromptCategory& a, const PromptCategory& b);
    // A hidden friend, so it does not hide the other qHash overloads inside lw.
    friend size_t qHash(const PromptCategory& record, size_t seed = 0) { return record.hashValue(seed); }
    [[nodiscard]] size_t hashValue(size_t seed) const;

    // PromptCategory(id: …, originId: …, name: …, color: …, icon: …, whenDeleted: …)
    [[nodiscard]] QString toString() const;
};

// The fields a copy replaces; an unset member keeps the field. whenDeleted can be set
// to none explicitly (an engaged optional holding none).
struct PromptCategoryChanges {
    std::optional<QString> id;
    std::optional<QString> originId;
    std::optional<QString> name;
    std::optional<qint64> color;
    std::optional<qint64> icon;
    std::optional<std::optional<DateTime>> whenDeleted;
};

[[nodiscard]] PromptCategory promptCategoryCopyWith(const PromptCategory& category,
                                                    const PromptCategoryChanges& changes);

// The import file's object form: keys id, originId, name, color, icon, whenDeleted.
// Throws RecordMappingError for a missing, null or mistyped required key.
[[nodiscard]] PromptCategory promptCategoryFromMap(const QVariantMap& map);
// The same read straight from the parsed JSON object, without its map form.
[[nodiscard]] PromptCategory promptCategoryFromJson(const QJsonObject& object);
[[nodiscard]] QVariantMap promptCategoryToMap(const PromptCategory& category);

// True unless name, colour and icon are all equal.
[[nodiscard]] bool categoryLinkChanged(const PromptCategory& existing, const PromptCategory& edited);

} // namespace lw

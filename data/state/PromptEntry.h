// SPDX-License-Identifier: MIT
#pragma once

#include "engine/time/DateTime.h"

#include <QHashFunctions>
#include <QString>
#include <QVariantMap>

#include <optional>

class QJsonObject;

namespace lw {

// A prompt as pages see it. Immutable by convention: a change is a new record.
struct PromptEntry {
    QString id;
    // A new prompt's originId equals its id; a catalogue id links it to the catalogue.
    QString originId;
    QString title;
    // The template text.
    QString prompt;
    QString categoryId;
    // Creation time (the row's created_at).
    DateTime timestamp;
    // None while live.
    std::optional<DateTime> whenDeleted;

    // Times compare by instant.
    friend bool operator==(const PromptEntry& a, const PromptEntry& b);
    // A hidden friend, so it does not hide the other qHash overloads inside lw.
    friend size_t qHash(const PromptEntry& record, size_t seed = 0) { return record.hashValue(seed); }
    [[nodiscard]] size_t hashValue(size_t seed) const;

    // PromptEntry(id: …, originId: …, title: …, prompt: …, categoryId: …, timestamp: …, whenDeleted: …)
    [[nodiscard]] QString toString() const;
};

// The fields a copy replaces; an unset member keeps the field, and an engaged
// whenDeleted holding none clears it.
struct PromptEntryChanges {
    std::optional<QString> id;
    std::optional<QString> originId;
    std::optional<QString> title;
    std::optional<QString> prompt;
    std::optional<QString> categoryId;
    std::optional<DateTime> timestamp;
    std::optional<std::optional<DateTime>> whenDeleted;
};

[[nodiscard]] PromptEntry promptEntryCopyWith(const PromptEntry& entry, const PromptEntryChanges& changes);

// The import file's object form: keys id, originId, title, prompt, categoryId,
// timestamp, whenDeleted. Throws RecordMappingError.
[[nodiscard]] PromptEntry promptEntryFromMap(const QVariantMap& map);
// The same read straight from the parsed JSON object, without its map form.
[[nodiscard]] PromptEntry promptEntryFromJson(const QJsonObject& object);
[[nodiscard]] QVariantMap promptEntryToMap(const PromptEntry& entry);

// True unless title, prompt and categoryId are all equal.
[[nodiscard]] bool promptLinkChanged(const PromptEntry& existing, const PromptEntry& edited);

} // namespace lw

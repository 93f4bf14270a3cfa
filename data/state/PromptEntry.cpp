// SPDX-License-Identifier: MIT
#include "data/state/PromptEntry.h"

#include "data/state/RecordMapValues.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Gives prompt records their value behaviour: comparison, hashing, copying with changes, and
// conversion to and from the import form. Equality and hashing use the same seven fields, with
// both times reduced to instants, so one moment written in two time zones gives equal records and
// equal hashes. Reading from a map or a JSON object shares one template, and the map writer uses
// the same keys, so a key renamed on one side must be renamed on the other.
bool operator==(const PromptEntry& a, const PromptEntry& b) {
    return a.id == b.id && a.originId == b.originId && a.title == b.title && a.prompt == b.prompt &&
           a.categoryId == b.categoryId && a.timestamp.isAtSameMomentAs(b.timestamp) &&
           recordmap::sameInstant(a.whenDeleted, b.whenDeleted);
}

size_t PromptEntry::hashValue(size_t seed) const {
    const PromptEntry& e = *this;
    return qHashMulti(
        seed, e.id, e.originId, e.title, e.prompt, e.categoryId, e.timestamp.microsecondsSinceEpoch(),
        e.whenDeleted ? e.whenDeleted->microsecondsSinceEpoch() : std::numeric_limits<qint64>::min());
}

QString PromptEntry::toString() const {
    // All seven values go into one arg() call because chained calls would also replace markers
    // found in the text already inserted, such as a "%3" in a prompt template.
    return u"PromptEntry(id: %1, originId: %2, title: %3, prompt: %4, categoryId: %5, timestamp: %6, whenDeleted: %7)"_s
        .arg(id, originId, title, prompt, categoryId, timestamp.toString(),
             whenDeleted ? whenDeleted->toString() : u"null"_s);
}

PromptEntry promptEntryCopyWith(const PromptEntry& entry, const PromptEntryChanges& changes) {
    PromptEntry copy = entry;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.originId)
        copy.originId = *changes.originId;
    if (changes.title)
        copy.title = *changes.title;
    if (changes.prompt)
        copy.prompt = *changes.prompt;
    if (changes.categoryId)
        copy.categoryId = *changes.categoryId;
    if (changes.timestamp)
        copy.timestamp = *changes.timestamp;
    // Tests the outer optional alone: unset keeps the old time, engaged but holding none clears
    // it, engaged with a time sets it.
    if (changes.whenDeleted)
        copy.whenDeleted = *changes.whenDeleted;
    return copy;
}

namespace {

// `record` is a QVariantMap or a QJsonObject.
template <typename Record> PromptEntry promptEntryFrom(const Record& record) {
    PromptEntry e;
    e.id = recordmap::text(record, u"id"_s);
    e.originId = recordmap::text(record, u"originId"_s);
    e.title = recordmap::text(record, u"title"_s);
    e.prompt = recordmap::text(record, u"prompt"_s);
    e.categoryId = recordmap::text(record, u"categoryId"_s);
    // The creation time is read as a required value, unlike the deletion time after it, which may
    // be absent.
    e.timestamp = recordmap::time(record, u"timestamp"_s);
    e.whenDeleted = recordmap::optionalTime(record, u"whenDeleted"_s);
    return e;
}

} // namespace

PromptEntry promptEntryFromMap(const QVariantMap& map) {
    return promptEntryFrom(map);
}

PromptEntry promptEntryFromJson(const QJsonObject& object) {
    return promptEntryFrom(object);
}

QVariantMap promptEntryToMap(const PromptEntry& e) {
    // Times are written as text through the same helper, and a live prompt keeps its whenDeleted
    // key with a null value.
    return {{u"id"_s, e.id},
            {u"originId"_s, e.originId},
            {u"title"_s, e.title},
            {u"prompt"_s, e.prompt},
            {u"categoryId"_s, e.categoryId},
            {u"timestamp"_s, recordmap::timeText(e.timestamp)},
            {u"whenDeleted"_s, e.whenDeleted ? QVariant(recordmap::timeText(*e.whenDeleted)) : QVariant()}};
}

bool promptLinkChanged(const PromptEntry& existing, const PromptEntry& edited) {
    // Moving a prompt to another category counts as a change even when its text stays the same; a
    // new timestamp or deletion time doesn't.
    return existing.title != edited.title || existing.prompt != edited.prompt ||
           existing.categoryId != edited.categoryId;
}

} // namespace lw

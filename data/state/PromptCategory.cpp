// SPDX-License-Identifier: MIT
#include "data/state/PromptCategory.h"

#include "data/state/RecordMapValues.h"

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Compares, hashes, copies and converts category records. Equality and hashing cover the same six
// fields and take the deletion time as an instant, so equal records hash alike. Map and JSON input
// go through one template, so both forms read the same keys; the map writer emits those keys
// again. Copies start from the whole record and overwrite just the fields whose change is engaged.
bool operator==(const PromptCategory& a, const PromptCategory& b) {
    return a.id == b.id && a.originId == b.originId && a.name == b.name && a.color == b.color &&
           a.icon == b.icon && recordmap::sameInstant(a.whenDeleted, b.whenDeleted);
}

// A live record hashes the smallest qint64 in place of a time, which keeps it apart from one
// deleted at the epoch (0). A field hashed here must also take part in operator==, or equal
// records could hash differently.
size_t PromptCategory::hashValue(size_t seed) const {
    const PromptCategory& c = *this;
    return qHashMulti(seed, c.id, c.originId, c.name, c.color, c.icon,
                      c.whenDeleted ? c.whenDeleted->microsecondsSinceEpoch()
                                    : std::numeric_limits<qint64>::min());
}

QString PromptCategory::toString() const {
    // The multi-argument arg() fills every marker in one pass, so a name that itself contains "%1"
    // is printed unchanged.
    return u"PromptCategory(id: %1, originId: %2, name: %3, color: %4, icon: %5, whenDeleted: %6)"_s.arg(
        id, originId, name, QString::number(color), QString::number(icon),
        whenDeleted ? whenDeleted->toString() : u"null"_s);
}

PromptCategory promptCategoryCopyWith(const PromptCategory& category, const PromptCategoryChanges& changes) {
    PromptCategory copy = category;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.originId)
        copy.originId = *changes.originId;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.color)
        copy.color = *changes.color;
    if (changes.icon)
        copy.icon = *changes.icon;
    // The outer optional says whether to change the field, the inner one is the new value: an
    // engaged outer holding none makes the copy live again.
    if (changes.whenDeleted)
        copy.whenDeleted = *changes.whenDeleted;
    return copy;
}

namespace {

// `record` is a QVariantMap or a QJsonObject.
template <typename Record> PromptCategory promptCategoryFrom(const Record& record) {
    PromptCategory c;
    c.id = recordmap::text(record, u"id"_s);
    c.originId = recordmap::text(record, u"originId"_s);
    c.name = recordmap::text(record, u"name"_s);
    c.color = recordmap::integer(record, u"color"_s);
    c.icon = recordmap::integer(record, u"icon"_s);
    c.whenDeleted = recordmap::optionalTime(record, u"whenDeleted"_s);
    return c;
}

} // namespace

PromptCategory promptCategoryFromMap(const QVariantMap& map) {
    return promptCategoryFrom(map);
}

PromptCategory promptCategoryFromJson(const QJsonObject& object) {
    return promptCategoryFrom(object);
}

QVariantMap promptCategoryToMap(const PromptCategory& c) {
    // The whenDeleted key is present for a live category too, with a null value.
    return {{u"id"_s, c.id},
            {u"originId"_s, c.originId},
            {u"name"_s, c.name},
            {u"color"_s, c.color},
            {u"icon"_s, c.icon},
            {u"whenDeleted"_s, c.whenDeleted ? QVariant(recordmap::timeText(*c.whenDeleted)) : QVariant()}};
}

bool categoryLinkChanged(const PromptCategory& existing, const PromptCategory& edited) {
    // Deletion time and ids don't count, so trashing or restoring alone is no change here.
    return existing.name != edited.name || existing.color != edited.color || existing.icon != edited.icon;
}

} // namespace lw

// SPDX-License-Identifier: MIT
#include "i18n/catalogue/TranslationCatalog.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Turns the JSON bytes of a language file into a map from key to node, and looks nodes up in it.
// parse() walks the top-level members once: a string becomes a plain text, while an object is
// filled form by form through formSlot() and stored when complete. The first malformed entry
// discards what was read so far, so a caller gets the whole file or an empty catalogue.
std::optional<QString>* formSlot(PluralForms& forms, const QString& name) {
    if (name == u"zero"_s)
        return &forms.zero;
    if (name == u"one"_s)
        return &forms.one;
    if (name == u"two"_s)
        return &forms.two;
    if (name == u"few"_s)
        return &forms.few;
    if (name == u"many"_s)
        return &forms.many;
    if (name == u"other"_s)
        return &forms.other;
    return nullptr;
}

} // namespace

const QStringList& TranslationCatalog::pluralFormNames() {
    static const QStringList names{u"zero"_s, u"one"_s, u"two"_s, u"few"_s, u"many"_s, u"other"_s};
    return names;
}

TranslationCatalog TranslationCatalog::parse(const QByteArray& bytes, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error) {
            *error = reason;
        }
        return TranslationCatalog{};
    };

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return fail(u"invalid JSON at offset %1: %2"_s.arg(parseError.offset).arg(parseError.errorString()));
    }
    if (!document.isObject()) {
        return fail(u"the top level is not an object"_s);
    }

    TranslationCatalog catalog;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it->isString()) {
            catalog.m_nodes.insert(it.key(), it->toString());
            continue;
        }
        if (!it->isObject()) {
            return fail(u"the value of \"%1\" is neither a text nor plural forms"_s.arg(it.key()));
        }
        PluralForms forms;
        const QJsonObject formsObject = it->toObject();
        for (auto form = formsObject.constBegin(); form != formsObject.constEnd(); ++form) {
            auto* slot = formSlot(forms, form.key());
            // An unknown form name rejects the file rather than being skipped; the null test also
            // protects the write through `slot` below.
            if (slot == nullptr || !form->isString()) {
                return fail(u"\"%1\" has an unreadable plural form \"%2\""_s.arg(it.key(), form.key()));
            }
            *slot = form->toString();
        }
        // An empty object is refused here too, since it sets no form at all.
        if (!forms.other) {
            return fail(u"\"%1\" has no \"other\" form"_s.arg(it.key()));
        }
        catalog.m_nodes.insert(it.key(), std::move(forms));
    }
    // `error` is left untouched on success, and "{}" also gives an empty catalogue, so emptiness
    // alone does not signal a failure.
    return catalog;
}

// The pointer refers into the hash, so it must not be kept across an insert() or beyond the
// catalogue's life.
const TranslationNode* TranslationCatalog::find(const QString& key) const {
    const auto found = m_nodes.constFind(key);
    return found == m_nodes.constEnd() ? nullptr : &*found;
}

} // namespace lw

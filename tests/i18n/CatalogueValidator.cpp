// SPDX-License-Identifier: MIT
#include "CatalogueValidator.h"

#include "i18n/plural/MessageFormat.h"

#include "templates/TemplateParser.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace lw::test {

namespace {

// Compares a language's catalogue with the English one and returns the differences as lines of
// text. validateCatalogue takes the catalogue's keys in sorted order and checks each from coarse
// to fine: known key, same kind, placeholders, plural forms, prompt fields. A failed coarse check
// ends that key, since the finer ones read both nodes as the same kind. Prompts are compared
// through fieldSignature, which reduces each parsed field to positions and counts that survive
// translation. missingKeys walks the other way, from the English keys.
QList<std::pair<QString, const std::optional<QString>*>> namedForms(const PluralForms& forms) {
    // The pointers lead into the caller's object, so the list must not outlive it. The order, zero
    // to other, is also the order requiredPluralForms must use.
    return {{u"zero"_s, &forms.zero}, {u"one"_s, &forms.one},   {u"two"_s, &forms.two},
            {u"few"_s, &forms.few},   {u"many"_s, &forms.many}, {u"other"_s, &forms.other}};
}

QStringList presentForms(const PluralForms& forms) {
    QStringList names;
    for (const auto& [name, form] : namedForms(forms)) {
        if (form->has_value()) {
            names.append(name);
        }
    }
    return names;
}

// For plural forms this is the union over the forms present, so a "one" form may leave out the
// number that "other" shows.
QSet<QString> placeholders(const TranslationNode& node) {
    QSet<QString> names;
    if (const auto* text = std::get_if<QString>(&node)) {
        for (const QString& name : messagePlaceholders(*text)) {
            names.insert(name);
        }
        return names;
    }
    for (const auto& [formName, form] : namedForms(std::get<PluralForms>(node))) {
        if (form->has_value()) {
            for (const QString& name : messagePlaceholders(**form)) {
                names.insert(name);
            }
        }
    }
    return names;
}

// A QSet has no fixed order; sorting keeps the message the same from run to run. An empty set
// reads "{}".
QString sorted(const QSet<QString>& names) {
    QStringList list(names.begin(), names.end());
    list.sort();
    return u"{"_s + list.join(u',') + u"}"_s;
}

// The type keyword as written ("check" and "checkbox" read alike but must stay as written).
QString typeKeyword(const QString& token) {
    // Takes the letters after a pipe and optional spaces: "x | checkbox" gives "checkbox". Without
    // such a pipe the keyword is empty.
    static const QRegularExpression keyword(u"\\|\\s*([A-Za-z]+)"_s);
    const auto match = keyword.match(token);
    return match.hasMatch() ? match.captured(1) : QString();
}

// A bound that is not set prints as "-", which keeps it apart from a real 0.
QString number(const std::optional<double>& value) {
    return value ? QString::number(*value) : u"-"_s;
}

QString defaultSignature(const TemplateField& field) {
    switch (field.type) {
    case TemplateFieldType::Dropdown:
    case TemplateFieldType::Radio:
    case TemplateFieldType::Select:
    case TemplateFieldType::Cycler:
        // The position, counted from 1, replaces the translated word: with options a, b, c and
        // default b this gives "#2". A default that is not among the options gives "#0", as
        // indexOf returns -1.
        return u"#"_s + QString::number(field.options.indexOf(field.defaultValue) + 1);
    case TemplateFieldType::Multiselect: {
        QStringList picked;
        // Several defaults are joined by the character 0x1F. Picking a and c out of a, b, c gives
        // "#1,#3"; no default gives an empty string.
        for (const QString& item : field.defaultValue.split(QChar(0x1F), Qt::SkipEmptyParts)) {
            picked.append(u"#"_s + QString::number(field.options.indexOf(item) + 1));
        }
        return picked.join(u',');
    }
    case TemplateFieldType::Text:
        // The wording of a text default is free; only whether there is one has to agree with
        // English.
        return field.defaultValue.isEmpty() ? QString() : u"text"_s;
    default:
        // Types without a case above compare their default as written, so a translation must keep
        // it exactly.
        return field.defaultValue;
    }
}

// The one sample whose translation is allowed to preselect another option: the ru
// Learning Path level field preselects the second option, English none.
bool isAllowedDifference(AppLocale locale, const QString& key, qsizetype fieldIndex) {
    // The index counts from 0, so 2 is the field that messages call field 3.
    return locale == AppLocale::ru && key == u"sampleLearningLearningPathPrompt"_s && fieldIndex == 2;
}

// Relies on fieldSignature writing the default last: all that stands before it is still compared.
QString withoutDefault(const QString& signature) {
    return signature.section(u" default="_s, 0, 0);
}

} // namespace

QStringList requiredPluralForms(AppLocale locale, const QString& key) {
    QStringList forms;
    switch (locale) {
    case AppLocale::ar:
        forms = {u"zero"_s, u"one"_s, u"two"_s, u"few"_s, u"many"_s, u"other"_s};
        break;
    case AppLocale::cs:
    case AppLocale::pl:
    case AppLocale::uk:
        forms = {u"one"_s, u"few"_s, u"many"_s, u"other"_s};
        break;
    // Unlike Polish or Ukrainian, these two have no "many" here. As the lists must match exactly,
    // a file that adds one is reported too.
    case AppLocale::ro:
    case AppLocale::ru:
        forms = {u"one"_s, u"few"_s, u"other"_s};
        break;
    default:
        forms = {u"one"_s, u"other"_s};
        break;
    }
    const bool extraZero = key == u"libraryDeleteCategoryConfirm"_s ||
                           (locale == AppLocale::ru && key == u"libraryCharacterCount"_s);
    // Arabic already has the form and must not get it twice. Putting it in front keeps the order
    // of namedForms: Russian libraryCharacterCount needs zero, one, few, other.
    if (extraZero && !forms.contains(u"zero"_s)) {
        forms.prepend(u"zero"_s);
    }
    return forms;
}

QStringList fieldSignature(const QString& prompt) {
    QStringList signature;
    for (const TemplateFieldPtr& field :
         TemplateParser::templateFields(TemplateParser::parseTemplate(prompt))) {
        // A field with three options, the second preselected, and no bounds or line counts ends in
        // "options=3 range=-..-/- lines=0..0 default=#2". The default is joined on after the arg
        // calls, so a percent sign in it is never taken for a marker.
        signature.append(typeKeyword(field->token) + u" "_s +
                         u"%1 block=%2 trailing=%3 optional=%4 options=%5 range=%6..%7/%8 lines=%9..%10"_s
                             .arg(printedName(field->type))
                             .arg(field->block)
                             .arg(field->trailing)
                             .arg(field->optional)
                             .arg(field->options.size())
                             .arg(number(field->min), number(field->max), number(field->step))
                             .arg(field->minLines.value_or(0))
                             .arg(field->maxLines.value_or(0)) +
                         u" default="_s + defaultSignature(*field));
    }
    return signature;
}

bool keepsEnglishText(const QString& key) {
    // The editor's placeholder for an empty choice has no translation in any locale.
    return key == u"editorNotSelected"_s;
}

QStringList missingKeys(AppLocale locale, const TranslationCatalog& texts,
                        const TranslationCatalog& english) {
    QStringList problems;
    QStringList keys = english.keys();
    keys.sort();
    for (const QString& key : keys) {
        if (!keepsEnglishText(key) && !texts.contains(key)) {
            problems.append(appLocaleTag(locale) + u": missing key "_s + key);
        }
    }
    return problems;
}

QStringList validateCatalogue(AppLocale locale, const TranslationCatalog& texts,
                              const TranslationCatalog& english) {
    QStringList problems;
    const QString tag = appLocaleTag(locale);
    QStringList keys = texts.keys();
    keys.sort();
    for (const QString& key : keys) {
        const TranslationNode* englishNode = english.find(key);
        // Without an English node there is nothing to compare, so the key ends here.
        if (englishNode == nullptr) {
            problems.append(tag + u": unknown key "_s + key);
            continue;
        }
        if (locale != AppLocale::en && keepsEnglishText(key)) {
            problems.append(tag + u": "_s + key + u" keeps the English text in every locale"_s);
            continue;
        }
        const TranslationNode& node = *texts.find(key);
        // The index tells which alternative the variant holds. The std::get calls further down
        // count on both nodes holding the same one.
        if (node.index() != englishNode->index()) {
            problems.append(tag + u": "_s + key + u" is not of the English kind (text or plural forms)"_s);
            continue;
        }
        // No continue here: the later checks still run, so one key can give several lines.
        if (placeholders(node) != placeholders(*englishNode)) {
            problems.append(tag + u": "_s + key + u" has placeholders "_s + sorted(placeholders(node)) +
                            u", English "_s + sorted(placeholders(*englishNode)));
        }
        if (const auto* forms = std::get_if<PluralForms>(&node)) {
            const QStringList expected = requiredPluralForms(locale, key);
            // Compares whole lists, so a surplus form is reported just like a lacking one.
            if (presentForms(*forms) != expected) {
                problems.append(tag + u": "_s + key + u" has the forms "_s + presentForms(*forms).join(u',') +
                                u", needs "_s + expected.join(u','));
            }
        }
        if (key.startsWith(u"sample"_s) && key.endsWith(u"Prompt"_s)) {
            const QStringList mine = fieldSignature(std::get<QString>(node));
            const QStringList theirs = fieldSignature(std::get<QString>(*englishNode));
            // With unequal counts the fields would be paired wrongly, and one lost field would
            // make those after it look wrong too; so only the counts are reported.
            if (mine.size() != theirs.size()) {
                problems.append(tag + u": "_s + key +
                                u" has %1 fields, English %2"_s.arg(mine.size()).arg(theirs.size()));
                continue;
            }
            for (qsizetype i = 0; i < mine.size(); ++i) {
                const bool same = isAllowedDifference(locale, key, i)
                                      ? withoutDefault(mine.at(i)) == withoutDefault(theirs.at(i))
                                      : mine.at(i) == theirs.at(i);
                if (!same) {
                    // The two signatures go in with one arg call, so a marker inside the first is
                    // not replaced by the second.
                    problems.append(tag + u": "_s + key +
                                    u" field %1 reads as \"%2\", English \"%3\""_s.arg(i + 1).arg(
                                        mine.at(i), theirs.at(i)));
                }
            }
        }
    }
    return problems;
}

} // namespace lw::test

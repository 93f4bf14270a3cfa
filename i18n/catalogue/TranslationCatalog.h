// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/plural/PluralRules.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <variant>

namespace lw {

// One entry of a language file: a plain text, or the wordings of a plural message.
using TranslationNode = std::variant<QString, PluralForms>;

// The texts of one language file: a flat map from key to node. The file is one JSON
// object; a string value is a text, an object value holds plural forms by their names
// ("zero", "one", "two", "few", "many", "other"). "{name}" marks an argument.
class TranslationCatalog {
  public:
    TranslationCatalog() = default;

    // Reads a language file. On malformed bytes the result is empty and `error`
    // receives a reason that names what was wrong.
    [[nodiscard]] static TranslationCatalog parse(const QByteArray& bytes, QString* error = nullptr);

    [[nodiscard]] const TranslationNode* find(const QString& key) const;
    [[nodiscard]] bool contains(const QString& key) const { return m_nodes.contains(key); }
    [[nodiscard]] QStringList keys() const { return m_nodes.keys(); }
    [[nodiscard]] qsizetype size() const { return m_nodes.size(); }
    [[nodiscard]] bool isEmpty() const { return m_nodes.isEmpty(); }

    void insert(const QString& key, TranslationNode node) { m_nodes.insert(key, std::move(node)); }

    // Names of the forms a plural object may carry.
    [[nodiscard]] static const QStringList& pluralFormNames();

  private:
    QHash<QString, TranslationNode> m_nodes;
};

} // namespace lw

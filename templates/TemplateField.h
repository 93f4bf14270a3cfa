// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateFieldController.h"
#include "templates/TemplateTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lw {

// One input field of a parsed template. Everything but the controller's value is fixed by the
// parse. Fields are told apart by identity: caches key on the object, never on its content.
class TemplateField {
  public:
    TemplateField() = default;
    TemplateField(const TemplateField&) = delete;
    TemplateField& operator=(const TemplateField&) = delete;

    QString token;        // "[" + the untouched text between the brackets + "]"
    QString label;        // un-escaped; may be empty
    QString defaultValue; // normalised for the type
    TemplateFieldType type = TemplateFieldType::Text;
    QString dateTimeFormat; // date types: the resolved pattern; else empty
    TemplateColorFormat colorFormat = TemplateColorFormat::Auto;
    QString separator = QStringLiteral(", ");
    std::optional<QString> lastSeparator;
    std::optional<QString> pairSeparator;
    QString emptyText;
    QString itemPrefix;
    QString itemSuffix;
    QStringList options; // each non-empty; duplicates kept
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> step;
    std::optional<int> precision;
    std::optional<int> minLines;
    std::optional<int> maxLines;
    bool block = false;
    bool standalone = false;
    bool trailing = false;
    bool optional = false;
    // Position of the opening bracket in the parsed text (UTF-16 code units), so that editors can
    // map a field back to its source.
    qsizetype sourceStart = 0;

    std::unique_ptr<TemplateFieldController> controller;

    // Option text to position; a later duplicate wins. Built on first use and kept.
    [[nodiscard]] const QHash<QString, int>& optionIndex() const;

    [[nodiscard]] static QHash<QString, int> buildOptionIndex(const QStringList& options);

  private:
    mutable std::optional<QHash<QString, int>> m_optionIndex;
};

using TemplateFieldPtr = std::shared_ptr<TemplateField>;

} // namespace lw

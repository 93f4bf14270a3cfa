// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lw {

using MessageArguments = QHash<QString, QString>;

// Replaces every "{name}" whose name is an argument by the argument's text, in one
// pass from left to right: inserted texts are never scanned again, so a category
// named "{count}" stays literal. Braces that name no argument stay as written.
[[nodiscard]] QString formatMessage(QStringView pattern, const MessageArguments& arguments);

// The names written as "{name}" in a pattern, in order of appearance, without repeats.
// A name is one or more ASCII letters or digits.
[[nodiscard]] QStringList messagePlaceholders(QStringView pattern);

// A count as plain ASCII digits without grouping, whatever the locale.
[[nodiscard]] QString countText(qint64 count);

} // namespace lw

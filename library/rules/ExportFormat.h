// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"
#include "engine/time/DateTime.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace lw {

// The export file: one JSON object with "type" "lantern_wise_data", "version" 1,
// "exportedAt" and the "categories" and "prompts" lists, keys in that order, every
// time in UTC. The import reads it back.

// A JSON object whose members keep their order.
using ExportObject = QList<QPair<QString, QJsonValue>>;

[[nodiscard]] ExportObject categoryToExportMap(const PromptCategory& category);
[[nodiscard]] ExportObject promptToExportMap(const PromptEntry& prompt);

// The whole file as UTF-8: indented by two spaces per level, one member or element per
// line, ": " after each key, "[]" for an empty list, no byte-order mark and no final
// line break.
[[nodiscard]] QByteArray exportJson(const QList<PromptCategory>& categories,
                                    const QList<PromptEntry>& prompts, const DateTime& exportedAt);

// "LanternWise_20250301_081530.json": the product name, then the date and time of the
// export in UTC.
[[nodiscard]] QString exportFileName(const QString& productName, const DateTime& exportedAt);

} // namespace lw

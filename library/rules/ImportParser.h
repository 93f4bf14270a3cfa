// SPDX-License-Identifier: MIT
#pragma once

#include "library/rules/ImportData.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace lw {

class ImportProgress;

// Reads an import file's UTF-8 bytes. Every check of the file's shape raises a
// FormatError with a detailed message ("Invalid JSON file.", "Category at index 2 is
// missing originId.", …) that stays inside the error: the user is shown "Invalid
// import file". Text that is not UTF-8, the JSON text null and an element that does not
// decode into a record raise other errors (the user is shown "Import failed"). All
// categories are checked before any prompt. `progress`, when given, follows the decoding
// and the checks.
[[nodiscard]] ImportData parseImportData(QByteArrayView utf8, ImportProgress* progress = nullptr);

// The same without exceptions, for callers that only need the verdict (the fuzz target,
// the benchmark): exactly one of `data` and `failure` is set.
struct ImportParseOutcome {
    enum class Failure { None, Format, Other };
    std::optional<ImportData> data;
    Failure failure = Failure::None;
    QString message;
};
[[nodiscard]] ImportParseOutcome parseImportBytes(QByteArrayView utf8) noexcept;

} // namespace lw
